// vistrelle-service.exe: runs vistrelle.exe as a Windows service (see
// service_control.h), for the folder it sits in or, with --server NAME, for a
// server under %ProgramData%\Vistrelle; or, with a verb (service_verbs.h),
// registers, starts, stops, removes and tells about those services; or, with
// --service-name, prints the name its own folder's service has.
#include <cstdio>
#include <string>
#include <vector>

#include "service_verbs.h"
#include "folder_commands.h"
#include "server_commands.h"
#include "service_control.h"
#include "service_name.h"
#include "service_options.h"

namespace {

int run_verb(const Command& command) {
    switch (command.verb) {
    case Verb::install: return install_folder_service();
    case Verb::uninstall: return uninstall_folder_service();
    case Verb::add: return add_server(command.name);
    case Verb::start: return start_server(command.name);
    case Verb::stop: return stop_server(command.name);
    case Verb::remove: return remove_server(command.name);
    case Verb::status: return show_status();
    case Verb::show: return show_server(command.name);
    case Verb::stop_all: return stop_all_servers();
    case Verb::start_all: return start_all_servers();
    case Verb::remove_all: return remove_all_servers();
    case Verb::service: break;
    }
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const Command command = parse_command(args);
    if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n%s", command.error.c_str(), usage_text().c_str());
        return 2;
    }
    if (command.verb != Verb::service) return run_verb(command);
    const ServiceOptions options = parse_service_options(args);
    if (options.print_name) {
        std::printf("%s\n", service_name_for_folder(own_folder()).c_str());
        return 0;
    }
    return run_as_service(options);
}
