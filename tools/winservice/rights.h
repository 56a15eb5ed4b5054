// Setting and reading back the owner and access list of the program's
// folders and files through the system's own calls (no icacls), and what a
// path is without following it. Windows only: what to ask for is the
// core's (core/folder_rights.h).
#pragma once

#include <windows.h>

#include <string>

#include "server_rules.h"

// Gives `path` the owner and the protected access list written in `sddl`
// ("O:..D:P(...)"). 0, or the Windows error.
DWORD set_owner_and_rights(const std::wstring& path, const std::string& sddl);

struct RightsReadBack {
    DWORD error = 0;
    std::string sddl;     // the owner and access list as Windows has them now, in SDDL
    bool as_set = false;  // the same owner and entries, in order, protected, as asked
    bool owner_admins = false;
};
// What Windows holds for `path` (a link itself, not what it names),
// compared with `expected_sddl`.
RightsReadBack read_back_rights(const std::wstring& path, const std::string& expected_sddl);

// What `path` is, without following a link; its owner and rights compared
// with `expected_sddl`.
PathFacts path_facts(const std::wstring& path, const std::string& expected_sddl);
