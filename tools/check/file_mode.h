// Who may read the settings file. It holds the server's admin password, so on
// Linux it should be readable by its owner and the service account's group
// only (0640, group vistrelle), as the operator's guide installs it.
#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "settings_check.h"

// The group of the service's account (packaging/vistrelle.sysusers), which
// reads the settings of every systemd instance.
constexpr const char* SERVICE_GROUP = "vistrelle";

// A file-wide warning when the POSIX mode of `path` lets everyone read it
// (o+r), naming the mode and the commands that fix it; nothing otherwise,
// nothing when the mode cannot be read, and nothing on Windows, whose files
// carry access lists that a mode does not show.
std::optional<Finding> check_file_mode(const std::string& path);

// Gives `to` the permission bits of `from` (POSIX modes), so that a file
// written from a settings file is readable by no one who cannot read the
// original: the umask alone would often let everyone read the copy, admin
// password and all. The error that kept it from doing so, or none; on
// Windows it does nothing, as check_file_mode looks at nothing there.
std::error_code give_mode_of(const std::string& from, const std::string& to);

// `word`, a file name, as a POSIX shell reads it back: as it is when it
// holds only letters, digits and "_./-+=:,@%", else in single quotes; with
// "./" in front when it begins with "-", which a command would take for an
// option.
std::string shell_word(const std::string& word);
