// The command line of vistrelle-check: `vistrelle-check [FILE]`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses: scripts and service managers can tell the three apart.
constexpr int CHECK_CLEAN = 0;       // no error (warnings may remain)
constexpr int CHECK_ERRORS = 1;      // at least one error
constexpr int CHECK_UNREADABLE = 2;  // the file cannot be read, or a bad command line

// `args` without the program name. The report goes to `out`, trouble with
// the file or the command line to `err`.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
