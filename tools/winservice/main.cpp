// vistrelle-service.exe: with --server NAME, the Windows service that runs
// vistrelle.exe for the server in %ProgramData%\Vistrelle\NAME
// (service_control.h); with a verb (core/service_verbs.h), the operator's
// and the installer's commands for those servers (server_commands.h); with
// nothing, --help, -h or /?, its usage, at once: the service dispatcher is
// reached only with --server.
#include <cstdio>
#include <string>
#include <vector>

#include "server_commands.h"
#include "server_folder.h"
#include "service_control.h"
#include "service_options.h"
#include "service_verbs.h"
#include "win_text.h"
#include "wrapper_version.h"

namespace {

int run_verb(const Command& command) {
    switch (command.verb) {
    case Verb::add: return add_server(command.name, command.settings);
    case Verb::start: return start_server(command.name);
    case Verb::stop: return stop_server(command.name);
    case Verb::restart: return restart_server(command.name);
    case Verb::remove: return remove_server(command.name);
    case Verb::status: return show_status();
    case Verb::show: return show_server(command.name);
    case Verb::log: return print_log(command.name, command.lines);
    case Verb::stop_all: return stop_all_servers();
    case Verb::start_all: return start_all_servers();
    case Verb::remove_all: return remove_all_servers();
    case Verb::migrate: return migrate_servers();
    case Verb::set_rights: return set_installed_rights();
    case Verb::help:
    case Verb::service: break;
    }
    return EXIT_USAGE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const Command command = parse_command(args);
    if (!command.error.empty()) {
        std::fprintf(stderr, "vistrelle-service: %s\n%s", command.error.c_str(), usage_text().c_str());
        return EXIT_USAGE;
    }
    if (!command.refusal.empty()) {
        say(widen(command.refusal), true);
        return EXIT_REFUSED;
    }
    if (command.verb == Verb::help) {
        std::fputs(usage_text().c_str(), stdout);
        std::fflush(stdout);
        return EXIT_DONE;
    }
    if (installer_verb(command.verb)) {
        // What the installer's verbs say is kept where only administrators
        // can write: msiexec keeps no program's output.
        also_say_into(servers_root() + L"\\installer.log");
        say(L"vistrelle-service " + widen(WINDOWS_VERSION) + L": " + args[0] + L" " + args[1]);
    }
    if (command.verb != Verb::service) return run_verb(command);
    return run_as_service(parse_service_options(args));
}
