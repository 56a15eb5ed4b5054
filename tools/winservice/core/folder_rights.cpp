/*
 * Builds the security descriptor strings for the program's folders and a server's files. Each one
 * comes from a single formatter that takes an owner and a list of allow entries, and the list of
 * server paths pairs each name with its kind and finished string. Since every descriptor is
 * protected, an account has only what its own entries grant, so a right left out here does not
 * arrive from the folder above.
 */
#include "folder_rights.h"

#include <cstdio>

#include "server_state.h"

namespace {

const char* flags_of(Inherit inherit) {
    switch (inherit) {
    case Inherit::none: return "";
    case Inherit::files_and_folders: return "OICI";
    case Inherit::files_only: return "OIIO";
    }
    return "";
}

}  // namespace

// An entry without inheritance leaves its flags field empty: FILE_READ for a SID becomes
// "(A;;0x120089;;;S-1-...)".
std::string owned_protected_dacl(const char* owner, const std::vector<AccessEntry>& entries) {
    std::string sddl = std::string("O:") + owner + "D:P";
    for (const AccessEntry& e : entries) {
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%lx", static_cast<unsigned long>(e.mask));
        sddl += std::string("(A;") + flags_of(e.inherit) + ";" + mask + ";;;" + e.account + ")";
    }
    return sddl;
}

std::string servers_root_sddl() {
    return owned_protected_dacl(ADMINISTRATORS, {{ADMINISTRATORS, FILE_ALL, Inherit::files_and_folders},
                                                 {SYSTEM, FILE_ALL, Inherit::files_and_folders}});
}

std::string install_folder_sddl() {
    return owned_protected_dacl(ADMINISTRATORS, {{ADMINISTRATORS, FILE_ALL, Inherit::files_and_folders},
                                                 {SYSTEM, FILE_ALL, Inherit::files_and_folders},
                                                 {USERS, FILE_READ_RUN, Inherit::files_and_folders},
                                                 {SERVICES, FILE_READ_RUN, Inherit::files_and_folders}});
}

// The SID needs two entries because the folder and its files get different masks: the first lets
// it add files but not delete through the folder, the second reaches only files made inside. The
// OWNER_RIGHTS entry replaces the right to change the access list that Windows otherwise gives an
// owner.
std::string server_folder_sddl(const std::string& sid) {
    return owned_protected_dacl(ADMINISTRATORS, {{ADMINISTRATORS, FILE_ALL, Inherit::files_and_folders},
                                                 {SYSTEM, FILE_ALL, Inherit::files_and_folders},
                                                 {sid, FOLDER_ADD_FILES, Inherit::none},
                                                 {sid, FILE_MODIFY, Inherit::files_only},
                                                 {OWNER_RIGHTS, READ_RIGHTS, Inherit::files_only}});
}

// Being protected, the file does not take up the modify entry that the folder passes to its files.
std::string settings_file_sddl(const std::string& sid) {
    return owned_protected_dacl(ADMINISTRATORS, {{ADMINISTRATORS, FILE_ALL, Inherit::none},
                                                 {SYSTEM, FILE_ALL, Inherit::none},
                                                 {sid, FILE_READ, Inherit::none}});
}

// Same masks as the folder hands down, but with no inheritance flags, as a file holds nothing to
// pass them to.
std::string server_file_sddl(const std::string& sid) {
    return owned_protected_dacl(ADMINISTRATORS, {{ADMINISTRATORS, FILE_ALL, Inherit::none},
                                                 {SYSTEM, FILE_ALL, Inherit::none},
                                                 {sid, FILE_MODIFY, Inherit::none},
                                                 {OWNER_RIGHTS, READ_RIGHTS, Inherit::none}});
}

// The kind and the string in a row must agree: only the settings row gets the read-only form for
// the SID.
std::vector<ServerPathRights> server_paths(const std::string& sid) {
    return {{"", ServerPath::folder, server_folder_sddl(sid)},
            {"orvandel.tovek", ServerPath::settings, settings_file_sddl(sid)},
            {"vistrelle.log", ServerPath::log_or_state, server_file_sddl(sid)},
            {"vistrelle.log.1", ServerPath::log_or_state, server_file_sddl(sid)},
            {"vistrelle.log.2", ServerPath::log_or_state, server_file_sddl(sid)},
            {"vistrelle.log.3", ServerPath::log_or_state, server_file_sddl(sid)},
            {STATE_FILE_NAME, ServerPath::log_or_state, server_file_sddl(sid)}};
}
