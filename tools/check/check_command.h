// The command line of vistrelle-check: `vistrelle-check [FILE]` checks a
// settings file, `vistrelle-check --convert FILE [-o OUT]` converts one,
// `--help` and `--version` answer alone.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit statuses: scripts and service managers can tell the three apart.
constexpr int CHECK_CLEAN = 0;       // no error (warnings may remain)
constexpr int CHECK_ERRORS = 1;      // at least one error
constexpr int CHECK_UNREADABLE = 2;  // the file cannot be read, or a bad command line

// `args` without the program name. The report goes to `out`, trouble with
// the file or the command line to `err`. With --convert and no -o, `out`
// gets the converted file's bytes and nothing else, and every message goes
// to `err`. A character that no code page has is CHECK_ERRORS with nothing
// written; otherwise the file is written and the status is that of a check
// of the result. A lone --help (or -h) writes the usage to `out`, a lone
// --version the line "vistrelle-check VERSION"; both are CHECK_CLEAN, and
// either beside another argument is a bad command line.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether `args` send a converted file to standard output, which must then
// take bytes unchanged (on Windows, no LF turned into CR LF).
bool writes_file_to_standard_output(const std::vector<std::string>& args);
