/*
 * Wraps the Windows service manager for one service at a time: creating it, reading its facts,
 * changing its settings, starting, stopping and deleting it. Each public call that takes a service
 * opens its own connection to the manager and holds the handles in ScHandle, so no handle outlives
 * the call. Apart from ask_service, which puts errors into the facts it returns, these calls
 * return 0 or a Windows error code. Starting and stopping are only requests to Windows, so both
 * then poll through wait_for_state.
 */
#include "service_registry.h"

#include <vector>

namespace {

// A handle of the service manager's, closed on every way out.
class ScHandle {
public:
    // Takes over the handle, null included, so that a failed open can be tested with operator
    // bool. In `return GetLastError()` the code is read before the destructors close any handle,
    // so closing cannot change it.
    explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ScHandle() {
        if (handle_) CloseServiceHandle(handle_);
    }
    // A copy would close the same handle a second time.
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SC_HANDLE handle_;
};

ServiceRun run_of(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED: return ServiceRun::stopped;
    case SERVICE_START_PENDING: return ServiceRun::starting;
    case SERVICE_STOP_PENDING: return ServiceRun::stopping;
    // The paused, pausing and continuing states also count as running.
    default: return ServiceRun::running;
    }
}

// Waits until the service is in `wanted` (or, waiting for RUNNING, has
// stopped instead); its last state.
DWORD wait_for_state(SC_HANDLE service, DWORD wanted) {
    // The state is asked before the deadline is looked at, so the service is queried at least
    // once, then about every 100 ms.
    const ULONGLONG until = GetTickCount64() + SERVICE_WAIT_MS;
    SERVICE_STATUS status = {};
    for (;;) {
        // 0 is no service state (SERVICE_STOPPED is 1), so callers see a failed query as neither
        // running nor stopped.
        if (!QueryServiceStatus(service, &status)) return 0;
        if (status.dwCurrentState == wanted) return wanted;
        if (wanted == SERVICE_RUNNING && status.dwCurrentState == SERVICE_STOPPED) return SERVICE_STOPPED;
        if (GetTickCount64() >= until) return status.dwCurrentState;
        Sleep(100);
    }
}

std::wstring recovery_of(SC_HANDLE service) {
    DWORD needed = 0;
    // The first call has no buffer and is meant to fail; it only tells the size needed. If it
    // tells none, `needed` stays 0 and the answer is "none".
    QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, nullptr, 0, &needed);
    if (needed < sizeof(SERVICE_FAILURE_ACTIONSW)) return L"none";
    std::vector<unsigned char> buffer(needed);
    // The array at lpsaActions lies in this same buffer, which must live until the text is built.
    auto* actions = reinterpret_cast<SERVICE_FAILURE_ACTIONSW*>(buffer.data());
    if (!QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, buffer.data(), needed, &needed) ||
        actions->cActions == 0 || !actions->lpsaActions)
        return L"none";
    // For the actions register_service sets, this gives "restart after 5000 ms, restart after 5000
    // ms, restart after 60000 ms, counted afresh after 86400 s".
    std::wstring text;
    for (DWORD i = 0; i < actions->cActions; ++i) {
        const SC_ACTION& a = actions->lpsaActions[i];
        text += (i ? L", " : L"") + std::wstring(a.Type == SC_ACTION_RESTART ? L"restart" : L"other") + L" after " +
                std::to_wstring(a.Delay) + L" ms";
    }
    return text + L", counted afresh after " + std::to_wstring(actions->dwResetPeriod) + L" s";
}

}  // namespace

std::wstring own_program() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return L"vistrelle-service.exe";
        // A path that does not fit is cut and returns the full buffer size, so only a smaller n is
        // a whole path. Otherwise the buffer doubles, from 260 to 520 characters and on. The
        // resize drops the unused zeros.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Creates the service for start on demand, then sets its description, recovery and SID. If one of
// these fails the new service is deleted again, so a caller never keeps a half-configured one; the
// exception is a Windows that does not know the SID setting. `sid_error` is written only once the
// service exists.
DWORD register_service(const ServiceDefinition& s, DWORD& sid_error) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) return GetLastError();
    ScHandle service(CreateServiceW(manager.get(), s.name.c_str(), s.display_name.c_str(), SERVICE_ALL_ACCESS,
                                    SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                    s.command_line.c_str(), nullptr, nullptr, nullptr, SERVICE_ACCOUNT, L""));
    if (!service) return GetLastError();

    // SERVICE_DESCRIPTIONW takes a pointer to writable text, hence the copy with its own ending
    // zero.
    std::vector<wchar_t> description(s.description.begin(), s.description.end());
    description.push_back(L'\0');
    SERVICE_DESCRIPTIONW said = {description.data()};
    // Delays in milliseconds: 5 s after the first and second failure, 60 s after the third.
    // Windows repeats the last action for later failures, and the count starts again after 86400
    // s, one day, without one.
    SC_ACTION actions[3] = {{SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 5000}, {SC_ACTION_RESTART, 60000}};
    SERVICE_FAILURE_ACTIONSW recovery = {};
    recovery.dwResetPeriod = 86400;
    recovery.cActions = 3;
    recovery.lpsaActions = actions;
    SERVICE_SID_INFO sid = {SERVICE_SID_TYPE_UNRESTRICTED};
    sid_error = 0;
    if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &said) ||
        !ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &recovery)) {
        // Read before DeleteService, which may set an error of its own.
        const DWORD error = GetLastError();
        DeleteService(service.get());
        return error;
    }
    if (!ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_SERVICE_SID_INFO, &sid)) {
        sid_error = GetLastError();
        // ERROR_INVALID_LEVEL means this system does not know the setting. The service is kept and
        // 0 returned, with the code left in `sid_error` for the caller to see.
        if (sid_error != ERROR_INVALID_LEVEL) {
            DeleteService(service.get());
            return sid_error;
        }
    }
    return 0;
}

// Opening the service or reading its status can fail with `error` set, and the facts end there.
// Later parts are read independently: a failed configuration query leaves its fields as they were,
// and a failed SID query is told in `sid_error`.
ServiceFacts ask_service(const std::wstring& name) {
    ServiceFacts facts;
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        facts.error = GetLastError();
        return facts;
    }
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG));
    if (!service) {
        facts.error = GetLastError();
        return facts;
    }
    SERVICE_STATUS status = {};
    if (!QueryServiceStatus(service.get(), &status)) {
        facts.error = GetLastError();
        return facts;
    }
    facts.run = run_of(status.dwCurrentState);
    // The specific code means something only beside this exit code. service_main in
    // service_control.cpp reports the add-on's refusal this way.
    if (status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR) facts.specific_exit = status.dwServiceSpecificExitCode;
    DWORD needed = 0;
    QueryServiceConfigW(service.get(), nullptr, 0, &needed);
    // The strings lie in the buffer behind the structure, so they are copied into `facts` before
    // it goes.
    std::vector<unsigned char> buffer(needed ? needed : sizeof(QUERY_SERVICE_CONFIGW));
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    if (QueryServiceConfigW(service.get(), config, static_cast<DWORD>(buffer.size()), &needed)) {
        if (config->lpBinaryPathName) facts.command_line = config->lpBinaryPathName;
        if (config->lpServiceStartName) facts.account = config->lpServiceStartName;
        if (config->lpDisplayName) facts.display_name = config->lpDisplayName;
        facts.start_type = config->dwStartType;
    }
    facts.recovery = recovery_of(service.get());
    SERVICE_SID_INFO sid = {};
    DWORD got = 0;
    if (QueryServiceConfig2W(service.get(), SERVICE_CONFIG_SERVICE_SID_INFO, reinterpret_cast<BYTE*>(&sid),
                             sizeof sid, &got))
        facts.sid_type = sid.dwServiceSidType;
    else
        facts.sid_error = GetLastError();
    return facts;
}

// Chooses between starting with Windows and starting on demand. SERVICE_NO_CHANGE and the null
// pointers leave every other setting as it is.
DWORD set_start_type(const std::wstring& name, bool boot) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) return GetLastError();
    return ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, boot ? SERVICE_AUTO_START : SERVICE_DEMAND_START,
                                SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
               ? 0
               : GetLastError();
}

// Changes the stored command line only; a process already running keeps the one it was started
// with.
DWORD set_command_line(const std::wstring& name, const std::wstring& command_line) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) return GetLastError();
    return ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                command_line.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
               ? 0
               : GetLastError();
}

// Gives an existing service the same SID type that register_service sets on a new one.
DWORD set_own_sid(const std::wstring& name) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG));
    if (!service) return GetLastError();
    SERVICE_SID_INFO sid = {SERVICE_SID_TYPE_UNRESTRICTED};
    return ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_SERVICE_SID_INFO, &sid) ? 0 : GetLastError();
}

DWORD start_service(const std::wstring& name) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_START | SERVICE_QUERY_STATUS));
    if (!service) return GetLastError();
    // A service that is already running, or still starting, is no error; the wait below settles
    // which.
    if (!StartServiceW(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
        return GetLastError();
    const DWORD state = wait_for_state(service.get(), SERVICE_RUNNING);
    if (state == SERVICE_RUNNING) return 0;
    // Stopping instead of running gives ERROR_SERVICE_NOT_ACTIVE. A pending state at the deadline
    // or a failed query gives ERROR_TIMEOUT.
    return state == SERVICE_STOPPED ? ERROR_SERVICE_NOT_ACTIVE : ERROR_TIMEOUT;
}

DWORD stop_service(const std::wstring& name) {
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!service) return GetLastError();
    SERVICE_STATUS status = {};
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        const DWORD error = GetLastError();
        // A service that is not active has nothing to stop, and one that is already stopping
        // accepts no further control. Both go on to the wait, which returns at once for a stopped
        // service.
        if (error != ERROR_SERVICE_NOT_ACTIVE && error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL) return error;
    }
    return wait_for_state(service.get(), SERVICE_STOPPED) == SERVICE_STOPPED ? 0 : ERROR_TIMEOUT;
}

// Stops the service first, because Windows only marks a running service for deletion and keeps it
// until it has stopped. If the stop fails or times out, nothing is deleted and that error is
// returned.
DWORD remove_service(const std::wstring& name) {
    const DWORD stopped = stop_service(name);
    if (stopped) return stopped;
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return GetLastError();
    ScHandle service(OpenServiceW(manager.get(), name.c_str(), DELETE));
    if (!service) return GetLastError();
    return DeleteService(service.get()) ? 0 : GetLastError();
}
