// What vistrelle-service.exe is asked to do: run as a service (--server
// NAME, as the service's command line gives it), print its usage, one of
// the operator's verbs for a server under %ProgramData%\Vistrelle, or one
// that only the installer runs. Plain C++, unit-tested on Linux.
#pragma once

#include <string>
#include <vector>

// The program's exit statuses, the same for every verb.
constexpr int EXIT_DONE = 0;
// Refused, with nothing changed: a start on a running server or on the
// example's file, an installer's verb typed by hand, a check that found
// errors, a server that does not exist.
constexpr int EXIT_REFUSED = 1;
// A command line it cannot read; the usage follows.
constexpr int EXIT_USAGE = 2;
// Not done: Windows refused a call (the line before says which, and why).
constexpr int EXIT_FAILED = 3;

// The flag only the installer passes to its verbs.
constexpr const char* INSTALLER_FLAG = "--installer";

// The lines `log NAME` prints when no number is given, and the most it takes.
constexpr unsigned LOG_LINES_DEFAULT = 40;
constexpr unsigned LOG_LINES_MAX = 100000;

enum class Verb {
    service,     // --server NAME ...: the service itself (service_options.h)
    help,        // nothing, --help, -h, /?: the usage
    add,         // NAME [--settings PATH]
    start,       // NAME: check, boot start, start
    stop,        // NAME: demand start, stop
    restart,     // NAME: check, then stop and start
    remove,      // NAME
    status,
    show,        // NAME: what was asked for the service and its paths, and what Windows holds
    log,         // NAME [N]
    stop_all,    // the installer's, before the program files change
    start_all,   // the installer's, once the new program files are in place
    remove_all,  // the installer's, when the program is removed
    migrate,     // the installer's: servers of an older version moved to the new rights
    set_rights,  // the installer's: %ProgramData%\Vistrelle's and the install folder's rights
};

struct Command {
    Verb verb = Verb::help;
    std::wstring name;      // the server's, for the verbs that take one
    std::wstring settings;  // add --settings PATH: the file copied in
    unsigned lines = LOG_LINES_DEFAULT;  // log NAME N
    // Empty when understood; else the line that says what is wrong (EXIT_USAGE).
    std::string error;
    // An installer's verb without INSTALLER_FLAG: the line that refuses it (EXIT_REFUSED).
    std::string refusal;
};

// Reads the arguments after the program's name.
Command parse_command(const std::vector<std::wstring>& args);

// Whether `verb` is one only the installer runs.
bool installer_verb(Verb verb);

// Every verb and its arguments, one per line.
std::string usage_text();
