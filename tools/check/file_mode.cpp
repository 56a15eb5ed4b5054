/*
 * Inspects and copies POSIX permission bits and quotes file names for a shell. check_file_mode
 * puts the path through shell_word before building its commands, so they can be pasted even when
 * the name holds spaces. Both mode functions use the error_code overloads of std::filesystem, so a
 * failed lookup comes back as a value.
 */
#include "file_mode.h"

#include <filesystem>
#include <iomanip>
#include <sstream>

std::optional<Finding> check_file_mode(const std::string& path) {
#ifdef _WIN32
    // The C runtime makes a mode up from the read-only attribute: every file
    // would look readable by everyone.
    (void)path;
    return std::nullopt;
#else
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::perms perms = fs::status(path, failed).permissions();
    if (failed || perms == fs::perms::unknown || (perms & fs::perms::others_read) == fs::perms::none) {
        return std::nullopt;
    }
    std::ostringstream mode;
    // The mask drops the file type and the padding gives four digits, so rw-r--r-- prints as 0644.
    mode << std::oct << std::setw(4) << std::setfill('0') << static_cast<unsigned>(perms & fs::perms::mask);
    const std::string file = shell_word(path);
    return Finding{Severity::warning, Problem::readable_by_all, 0, "",
                   "everyone may read this file (mode " + mode.str() +
                       "), which holds the server's admin password; as root, \"chgrp " + SERVICE_GROUP + " " +
                       file + " && chmod 0640 " + file + "\" leaves it to its owner and the service account's group " +
                       SERVICE_GROUP};
#endif
}

std::error_code give_mode_of(const std::string& from, const std::string& to) {
    std::error_code failed;
#ifdef _WIN32
    (void)from;
    (void)to;
#else
    namespace fs = std::filesystem;
    const fs::perms perms = fs::status(from, failed).permissions();
    // Stop here: the unknown permissions of a failed lookup would pass the mask as 07777.
    if (failed) return failed;
    fs::permissions(to, perms & fs::perms::mask, fs::perm_options::replace, failed);
#endif
    return failed;
}

std::string shell_word(const std::string& name) {
    const std::string word = name.rfind('-', 0) == 0 ? "./" + name : name;
    // An empty name is not plain, so it comes out as '' and still counts as one argument.
    bool plain = !word.empty();
    for (unsigned char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          std::string("_./-+=:,@%").find(static_cast<char>(c)) != std::string::npos;
        plain = plain && safe;
    }
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
