#include "service_control.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "log_file.h"
#include "server_folder.h"
#include "server_state.h"
#include "service_registry.h"
#include "state_file.h"
#include "supervisor.h"
#include "win_text.h"
#include "wrapper_version.h"

namespace {

const char* const WRAPPER = "vistrelle-service: ";

// What the service manager's threads and the service's own share.
struct Service {
    ServiceOptions options;
    SERVICE_STATUS_HANDLE handle = nullptr;
    SERVICE_STATUS status = {};
    // Made before the service manager can send a stop.
    HANDLE stop = nullptr;
    DWORD stop_error = NO_ERROR;
    std::mutex mutex;
};
Service service;

// Tells the service manager the state; a pending state comes with a hint of
// how long until the next report, and a count that grows while it lasts.
// With ERROR_SERVICE_SPECIFIC_ERROR, `specific_code` is the service's own
// code, which `sc query` shows as SERVICE_EXIT_CODE.
void report(DWORD state, DWORD exit_code = NO_ERROR, DWORD wait_hint_ms = 0, DWORD specific_code = 0) {
    std::lock_guard<std::mutex> lock(service.mutex);
    SERVICE_STATUS& s = service.status;
    s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    s.dwCurrentState = state;
    s.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    s.dwWin32ExitCode = exit_code;
    s.dwServiceSpecificExitCode = specific_code;
    s.dwWaitHint = wait_hint_ms;
    s.dwCheckPoint = (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : s.dwCheckPoint + 1;
    SetServiceStatus(service.handle, &s);
}

DWORD WINAPI on_control(DWORD control, DWORD, void*, void*) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        report(SERVICE_STOP_PENDING, NO_ERROR, 3000);
        SetEvent(service.stop);
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI service_main(DWORD argc, wchar_t** argv) {
    const std::wstring name = argc > 0 && argv[0] ? argv[0] : L"";
    service.handle = RegisterServiceCtrlHandlerExW(name.c_str(), on_control, nullptr);
    if (!service.handle) return;
    report(SERVICE_START_PENDING, NO_ERROR, 3000);

    // The programs are the install folder's; the server's files are under
    // %ProgramData%\Vistrelle.
    const std::wstring program_folder = own_folder();
    if (service.options.server.empty()) {
        report(SERVICE_STOPPED, ERROR_INVALID_PARAMETER);
        return;
    }
    const std::wstring folder = server_folder(service.options.server);
    LogFile log(folder + L"\\vistrelle.log", service.options.log_limit);
    const DWORD log_error = log.open();
    // Without its log the service would run blind: it does not start, and
    // `sc query` shows why (its WIN32_EXIT_CODE).
    if (log_error) {
        report(SERVICE_STOPPED, log_error);
        return;
    }
    if (!service.options.error.empty()) {
        log.write_line(std::string(WRAPPER) + "not started: " + service.options.error);
        report(SERVICE_STOPPED, ERROR_INVALID_PARAMETER);
        return;
    }
    if (!service.stop) {
        report(SERVICE_STOPPED, service.stop_error);
        return;
    }
    log.write_line(std::string(WRAPPER) + "service " + ansi(name) + " started in " + ansi(folder) + " (vistrelle-service " +
                   WINDOWS_VERSION + ")");
    ServerWatch watch([] { return local_time_text(); }, [&folder](const std::string& text) { write_state_file(folder, text); });
    report(SERVICE_RUNNING);
    const DWORD refused = supervise(program_folder, folder, log, watch, service.stop);
    if (refused == 0) watch.stopped();
    log.write_line(std::string(WRAPPER) + "service " + ansi(name) + " stopped");
    // The add-on's status as the service's own code: the service manager
    // shows it, and a stop that reports an error is no crash, so the
    // service's recovery actions do not start it again.
    if (refused != 0) {
        report(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, 0, refused);
    } else {
        report(SERVICE_STOPPED);
    }
}

}  // namespace

std::wstring own_folder() {
    const std::wstring path = own_program();
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

int run_as_service(const ServiceOptions& options) {
    service.options = options;
    service.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!service.stop) service.stop_error = GetLastError();
    // One service in this process: the service manager ignores the name.
    wchar_t no_name[] = L"";
    SERVICE_TABLE_ENTRYW table[] = {{no_name, service_main}, {nullptr, nullptr}};
    if (StartServiceCtrlDispatcherW(table)) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT)
        std::fprintf(stderr, "vistrelle-service: --server is the service's own command line, for the service "
                             "manager to start; vistrelle-service --help names the commands\n");
    else
        std::fprintf(stderr, "vistrelle-service: cannot reach the service manager (error %lu)\n",
                     static_cast<unsigned long>(error));
    return 1;
}
