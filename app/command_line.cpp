/*
 * Answers --version and --help and refuses any other argument, before the caller starts its work.
 * The first argument is judged before a second is looked at, and each outcome becomes an exit
 * status; an empty result is the one that lets the caller go on.
 */
#include "command_line.h"

#include <cstring>

#include "quoting.h"
#include "settings.h"
#include "version.h"

namespace {

// The name the operator types, whatever the file is called (vistrelle.exe).
constexpr const char* COMMAND_NAME = "vistrelle";

void print_help(std::ostream& out) {
    out << "usage: " << COMMAND_NAME << " [--help | --version]\n"
        << "Start light, chat commands and welcome panel for a Live For Speed server.\n"
        << "With no argument it reads its settings from " << SETTINGS_FILE_NAME << " in the working\n"
        << "directory, connects to the server's InSim port and runs until the link fails.\n"
        << "  --help     print this help and exit\n"
        << "  --version  print the program's name and version and exit\n"
        << "vistrelle-check checks the settings file. More: vistrelle(1), operating.md.\n";
}

// The argument in double quotes as typed, but with control characters as
// \xHH: an escape sequence in it would act on the terminal, not show.
void print_quoted(std::ostream& err, const char* argument) {
    quote_bytes(argument, std::strlen(argument), QuoteRule::controls_only, [&err](char c) { err << c; });
}

// `after` is null when the first argument itself is refused. Otherwise it is exactly --version or
// --help, so it can be printed without quoting.
int refuse(std::ostream& err, const char* what, const char* argument, const char* after) {
    err << COMMAND_NAME << ": " << what << ' ';
    print_quoted(err, argument);
    if (after != nullptr) err << " after " << after;
    err << "; see " << COMMAND_NAME << " --help\n";
    return COMMAND_LINE_REFUSED;
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Covers an argc of 0 too, where argv[1] must not be read.
    if (argc <= 1) return std::nullopt;
    const char* first = argv[1];
    const bool version = std::strcmp(first, "--version") == 0;
    const bool help = std::strcmp(first, "--help") == 0;
    if (!version && !help) return refuse(err, "unknown argument", first, nullptr);
    if (argc > 2) return refuse(err, "unexpected argument", argv[2], first);
    if (version) {
        print_version_line(out, COMMAND_NAME);
    } else {
        print_help(out);
    }
    // Buffered text may fail only when it is written out, so the flush must come before the
    // stream's state is tested.
    out.flush();
    return out ? 0 : 1;
}
