// vistrelle-service.exe: runs vistrelle.exe of its own folder as a Windows
// service (see service_control.h), or, with --service-name, prints the name
// install-service.cmd registers it under.
#include <cstdio>
#include <string>
#include <vector>

#include "service_control.h"
#include "service_name.h"
#include "service_options.h"

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring> args(argv + 1, argv + argc);
    const ServiceOptions options = parse_service_options(args);
    if (options.print_name) {
        std::printf("%s\n", service_name_for_folder(own_folder()).c_str());
        return 0;
    }
    return run_as_service(options);
}
