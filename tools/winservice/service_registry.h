// The service manager's side of a server: registering its service (the same
// way for a folder of the .zip and for a server of the installed program),
// starting, stopping, asking and removing it by name. Windows only.
#pragma once

#include <windows.h>

#include <string>

#include "server_state.h"

// The service's own process, LocalService's account.
constexpr const wchar_t* SERVICE_ACCOUNT = L"NT AUTHORITY\\LocalService";
// How long start and stop wait for the service to get there.
constexpr DWORD SERVICE_WAIT_MS = 15000;

struct ServiceDefinition {
    std::wstring name;
    std::wstring display_name;
    std::wstring description;
    // The program and its arguments, the program's path in double quotes.
    std::wstring command_line;
};

// Registers the service: its own process, started on demand (never at boot
// until `start` says so), as SERVICE_ACCOUNT with a service SID of its own
// (SERVICE_SID_TYPE_UNRESTRICTED), with its description, and started again
// by the service manager 5 s, 5 s, then 60 s after the wrapper itself fails
// (counting afresh after a day). A stop that reports an error is no failure:
// after the add-on's status 78 nothing starts it again. 0, or the Windows
// error (nothing is left registered then). A service manager that keeps no
// SID types (Wine: ERROR_INVALID_LEVEL) registers the service without one:
// `sid_error` gets that error, and the rights, which name the service SID,
// then let the service in nowhere.
DWORD register_service(const ServiceDefinition& service, DWORD& sid_error);
// Makes the service start at boot (`boot`) or on demand. 0, or the error.
DWORD set_start_type(const std::wstring& name, bool boot);
// Makes the service run `command_line` (the program's path in quotes, and
// its arguments). 0, or the error.
DWORD set_command_line(const std::wstring& name, const std::wstring& command_line);
// Gives the service a SID of its own. 0, or the error (ERROR_INVALID_LEVEL:
// the service manager keeps no SID types).
DWORD set_own_sid(const std::wstring& name);

struct ServiceFacts {
    DWORD error = 0;              // 0, ERROR_SERVICE_DOES_NOT_EXIST, or why it could not be asked
    ServiceRun run = ServiceRun::absent;
    DWORD specific_exit = 0;      // the service's own code at its last stop (the add-on's 78)
    std::wstring command_line;    // what it runs
    std::wstring account;         // the account it runs as
    std::wstring display_name;
    DWORD start_type = 0;         // SERVICE_AUTO_START, ...
    DWORD sid_type = 0;           // SERVICE_SID_TYPE_UNRESTRICTED, ...; 0 also when it cannot be asked
    DWORD sid_error = 0;          // why the SID type could not be asked, or 0
    // The recovery actions as the service manager holds them: "restart after
    // 5000 ms, ..., counted afresh after 86400 s", or "none".
    std::wstring recovery;
};

// What the service manager knows of the service `name`.
ServiceFacts ask_service(const std::wstring& name);

// Starts the service and waits up to SERVICE_WAIT_MS for RUNNING; 0 when
// running (ERROR_SERVICE_ALREADY_RUNNING counts), else the Windows error.
DWORD start_service(const std::wstring& name);
// Stops it and waits up to SERVICE_WAIT_MS for STOPPED; 0 when stopped (or
// stopped already), else the Windows error (ERROR_TIMEOUT).
DWORD stop_service(const std::wstring& name);
// Stops it as stop_service does, then removes it. 0, or the Windows error.
DWORD remove_service(const std::wstring& name);

// The full path of this program, vistrelle-service.exe.
std::wstring own_program();
