// The command that runs the settings checker in an end-to-end test:
// $VISTRELLE_CHECK_BIN or the checker of this build
// (VISTRELLE_CHECK_DEFAULT_BIN, which the test's target defines). A Windows
// checker (.exe) gets $VISTRELLE_LAUNCHER (wine) in front; the Linux one
// runs as it is, since that launcher may be memcheck's, which is for the
// add-on.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

inline std::vector<std::string> check_command(const std::vector<std::string>& args) {
    const char* given = std::getenv("VISTRELLE_CHECK_BIN");
    const std::string bin = given != nullptr && *given != '\0' ? given : VISTRELLE_CHECK_DEFAULT_BIN;
    const std::string exe = ".exe";
    const bool windows = bin.size() > exe.size() && bin.compare(bin.size() - exe.size(), exe.size(), exe) == 0;
    std::vector<std::string> argv = windows ? launcher_words() : std::vector<std::string>{};
    argv.push_back(bin);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
