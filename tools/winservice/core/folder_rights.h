// Who owns and who may do what to the program's folders and files, written
// as the security descriptor strings (SDDL) that Windows turns into an owner
// and an access list. Plain C++: the strings are unit-tested on Linux, and
// the wrapper reads back under Windows what the system made of them.
//
// %ProgramData%\Vistrelle and each server's folder in it belong to
// Administrators; Administrators and SYSTEM may do everything, and no one
// else may make anything there. A server's own service SID (service_sid.h)
// may read its orvandel.tovek, which holds the admin password, and add and
// change its logs and its state file, but not replace or delete the
// settings. LocalService as a whole, Users and Authenticated Users get
// nothing: the other services running as LocalService, another server among
// them, cannot read the password.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Well-known accounts by their SDDL names: no lookup, the same in every
// language of Windows.
constexpr const char* ADMINISTRATORS = "BA";  // BUILTIN\Administrators, S-1-5-32-544
constexpr const char* SYSTEM = "SY";          // NT AUTHORITY\SYSTEM, S-1-5-18
constexpr const char* USERS = "BU";           // BUILTIN\Users, S-1-5-32-545
constexpr const char* SERVICES = "SU";        // NT AUTHORITY\SERVICE, S-1-5-6: every service's token
constexpr const char* OWNER_RIGHTS = "OW";    // OWNER RIGHTS, S-1-3-4: what a file's owner may do

// Access masks (winnt.h's values, written here so Linux can build them).
constexpr std::uint32_t FILE_ALL = 0x001F01FF;   // FILE_ALL_ACCESS
constexpr std::uint32_t FILE_READ = 0x00120089;  // FILE_GENERIC_READ
// FILE_GENERIC_READ | FILE_GENERIC_EXECUTE: run the programs, list a folder.
constexpr std::uint32_t FILE_READ_RUN = 0x001200A9;
// On a folder: list it, pass through it, and make files in it
// (FILE_GENERIC_READ | FILE_ADD_FILE 0x2 | FILE_TRAVERSE 0x20), but neither
// folders in it (FILE_ADD_SUBDIRECTORY 0x4) nor delete what it holds
// (FILE_DELETE_CHILD 0x40).
constexpr std::uint32_t FOLDER_ADD_FILES = 0x001200AB;
// Read, write, run and delete itself, but not FILE_DELETE_CHILD (0x40).
constexpr std::uint32_t FILE_MODIFY = 0x001301BF;
// READ_CONTROL alone.
constexpr std::uint32_t READ_RIGHTS = 0x00020000;

// How an entry of a folder passes on to what the folder holds.
enum class Inherit {
    none,                // this file or folder only
    files_and_folders,   // it, and everything made in it later (OICI)
    files_only,          // not the folder itself: the files made in it later (OIIO)
};

struct AccessEntry {
    std::string account;  // an SDDL account name (ADMINISTRATORS, ...) or a SID "S-1-..."
    std::uint32_t mask;
    Inherit inherit;
};

// "O:OWNER" "D:P" and one allow entry per `entries`, in order, as
// "(A;FLAGS;0xMASK;;;ACCOUNT)". P: protected, nothing inherited from the
// folder above, so the rights stay what is written here.
std::string owned_protected_dacl(const char* owner, const std::vector<AccessEntry>& entries);

// %ProgramData%\Vistrelle: Administrators and SYSTEM, for it and what it holds.
std::string servers_root_sddl();
// The program's own folder (INSTALLDIR, wherever it is): Administrators and
// SYSTEM change it; users and services run the programs and read the guide.
std::string install_folder_sddl();
// A server's folder for the service SID `sid`: it may list the folder and
// make files in it, and the files made there (the logs, the state file) it
// may change and delete. The owner of such a file (the service's account)
// gets no more than to read its rights: it cannot widen them.
std::string server_folder_sddl(const std::string& sid);
// orvandel.tovek: the service SID reads it, nothing more.
std::string settings_file_sddl(const std::string& sid);
// A log or the state file, as the folder passes its rights on, written
// explicitly where a file was there before the folder got them (an upgrade).
std::string server_file_sddl(const std::string& sid);

// What a path of a server is, for the rights it gets.
enum class ServerPath { folder, settings, log_or_state };

struct ServerPathRights {
    std::string name;  // relative to the server's folder; "" for the folder itself
    ServerPath kind;
    std::string sddl;
};

// Every path of the server whose service SID is `sid` that the wrapper
// sets and shows: the folder, orvandel.tovek, vistrelle.log and its old
// logs, vistrelle.state.
std::vector<ServerPathRights> server_paths(const std::string& sid);
