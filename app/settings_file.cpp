/*
 * Opens the settings file by its bare name, relative to the working directory, and turns a failure
 * into one operator message.
 */
#include "settings_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#define getcwd _getcwd
#else
#include <unistd.h>
#endif

#include "settings.h"

void open_settings_file(std::ifstream& file, std::ostream& err) {
    // Cleared first because a failed stream open need not set errno, and a leftover value would be
    // printed as the reason.
    errno = 0;
    file.open(SETTINGS_FILE_NAME, std::ios::in | std::ios::binary);
    if (file.is_open()) return;
    // Taken before anything else can change errno.
    const int reason = errno;
    char dir[4096];
    const char* where = getcwd(dir, sizeof dir) != nullptr ? dir : "(a working directory that cannot be named)";
    err << "*Cannot read the settings file " << SETTINGS_FILE_NAME << " in " << where << ": "
        << (reason != 0 ? std::strerror(reason) : "cannot open") << std::endl;
}
