// Who may do what in a server's folder, written as the security descriptor
// strings (SDDL) that Windows turns into access lists. Plain C++: the
// strings are unit-tested on Linux, and the wrapper reads back under Windows
// what the system made of them.
//
// The settings file holds the server's admin password: Administrators may do
// everything, NT AUTHORITY\LocalService (the service's account) may read it,
// and no one else may even read it. The folder lets LocalService add the logs
// and the state file, move its logs aside and delete the oldest, but not
// delete or replace the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Well-known accounts by their SDDL names: no lookup, the same in every
// language of Windows.
constexpr const char* ADMINISTRATORS = "BA";  // BUILTIN\Administrators, S-1-5-32-544
constexpr const char* LOCAL_SERVICE = "LS";   // NT AUTHORITY\LocalService, S-1-5-19

// Access masks (winnt.h's values, written here so Linux can build them).
constexpr std::uint32_t FILE_ALL = 0x001F01FF;   // FILE_ALL_ACCESS
constexpr std::uint32_t FILE_READ = 0x00120089;  // FILE_GENERIC_READ
// Read, write, run and delete itself, but not FILE_DELETE_CHILD (0x40): on a
// folder, the account cannot delete files that deny it DELETE.
constexpr std::uint32_t FILE_MODIFY = 0x001301BF;

// How an entry of a folder passes on to what the folder holds.
enum class Inherit {
    none,                // this file or folder only
    files_and_folders,   // it, and everything made in it later (OICI)
};

struct AccessEntry {
    const char* account;  // an SDDL account name: ADMINISTRATORS, LOCAL_SERVICE
    std::uint32_t mask;
    Inherit inherit;
};

// "D:P" and one allow entry per `entries`, in order, as
// "(A;FLAGS;0xMASK;;;ACCOUNT)". P: protected, nothing inherited from the
// folder above, so the rights stay what is written here.
std::string protected_dacl(const std::vector<AccessEntry>& entries);

// The server's folder: Administrators everything and LocalService FILE_MODIFY,
// both passed on to what is made in it (the logs, the state file).
std::string server_folder_dacl();
// orvandel.tovek: Administrators everything, LocalService reading only.
std::string settings_file_dacl();
