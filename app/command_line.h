// The add-on's command line. Service managers start it with no argument, and
// then it runs exactly as it always has; an operator may ask it --version or
// --help without starting it. Nothing here reads the settings file or
// touches the network, so an answer never costs a connection.
#pragma once

#include <optional>
#include <ostream>

// Exit status of a command line the add-on does not take, as for
// vistrelle-check's.
constexpr int COMMAND_LINE_REFUSED = 2;

// Looks at argv[1] to argv[argc - 1]. With no argument it writes nothing and
// returns nothing: the caller runs the add-on. Otherwise the caller ends at
// once with the status returned:
//   --version  "vistrelle VERSION" on one line on `out`, status 0;
//   --help     a short usage on `out` that names the settings file, status 0;
//              (either of them 1 when `out` cannot be written, e.g. a full disk);
//   any other argument, or one after those two: one line on `err` naming
//              it and pointing at --help, status COMMAND_LINE_REFUSED.
std::optional<int> answer_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
