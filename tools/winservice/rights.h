// Setting and reading back the access lists of a server's files through the
// system's own calls (no icacls). Windows only.
#pragma once

#include <windows.h>

#include <string>

// Gives `path` the access list written in `sddl` (folder_rights.h), protected
// from what the folder above passes on. 0, or the Windows error.
DWORD set_protected_dacl(const std::wstring& path, const std::string& sddl);

struct RightsReadBack {
    DWORD error = 0;
    std::string sddl;  // the access list as Windows has it now, in SDDL
    bool as_set = false;  // the same entries, in order, as `sddl` asked
};
// What Windows holds for `path`, compared with `expected_sddl`.
RightsReadBack read_back_dacl(const std::wstring& path, const std::string& expected_sddl);

// Adds to `folder`'s access list (keeping what it has) LocalService's
// FILE_MODIFY, passed on to everything in it: the account reads the settings
// and writes vistrelle.log and the old logs. 0, or the Windows error.
DWORD grant_local_service(const std::wstring& folder);
