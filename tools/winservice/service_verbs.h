// What vistrelle-service.exe is asked to do: run as a service (no verb), or
// one of the operator's verbs, for the folder it sits in (install,
// uninstall) or for a server under %ProgramData%\Vistrelle (add, start,
// stop, remove, status), or one the installer runs (stop-all, start-all,
// remove-all), or a look at what a server's registration and rights are
// (show). Plain C++, unit-tested on Linux.
#pragma once

#include <string>
#include <vector>

enum class Verb {
    service,     // no verb: the service itself (service_options.h)
    install,     // the service of the .exe's own folder
    uninstall,
    add,         // NAME
    start,       // NAME
    stop,        // NAME
    remove,      // NAME
    status,
    show,        // NAME: the service's account and start, the rights read back
    stop_all,    // the installer's, before the program files change
    start_all,   // the installer's, once the new program files are in place
    remove_all,  // the installer's, when the program is removed
};

struct Command {
    Verb verb = Verb::service;
    std::wstring name;  // the server's, for the verbs that take one
    // Empty when understood; else the line that says what is wrong.
    std::string error;
};

// Reads the arguments after the program's name. A first argument that is no
// verb leaves everything to parse_service_options (Verb::service).
Command parse_command(const std::vector<std::wstring>& args);

// The verbs and their arguments, one per line, for a wrong command line.
std::string usage_text();
