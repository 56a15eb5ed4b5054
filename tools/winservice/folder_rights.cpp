/*
 * Builds access lists as SDDL text: the two named lists are fixed sets of entries handed to
 * protected_dacl, which writes them out in the order given.
 */
#include "folder_rights.h"

#include <cstdio>

std::string protected_dacl(const std::vector<AccessEntry>& entries) {
    std::string sddl = "D:P";
    for (const AccessEntry& e : entries) {
        // Ten characters and the terminator at most: "0x" and eight hex digits.
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%lx", static_cast<unsigned long>(e.mask));
        sddl += std::string("(A;") + (e.inherit == Inherit::files_and_folders ? "OICI" : "") + ";" + mask + ";;;" +
                e.account + ")";
    }
    return sddl;
}

std::string server_folder_dacl() {
    return protected_dacl({{ADMINISTRATORS, FILE_ALL, Inherit::files_and_folders},
                           {LOCAL_SERVICE, FILE_MODIFY, Inherit::files_and_folders}});
}

std::string settings_file_dacl() {
    return protected_dacl({{ADMINISTRATORS, FILE_ALL, Inherit::none}, {LOCAL_SERVICE, FILE_READ, Inherit::none}});
}
