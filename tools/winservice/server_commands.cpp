#include "server_commands.h"

#include <windows.h>

#include "check_command.h"
#include "folder_rights.h"
#include "rights.h"
#include "server_folder.h"
#include "server_name.h"
#include "server_state.h"
#include "service_control.h"
#include "service_registry.h"
#include "settings_gate.h"
#include "state_file.h"
#include "win_text.h"

namespace {

constexpr int DONE = 0;
constexpr int REFUSED = 1;
constexpr int NOT_DONE = 2;

std::wstring settings_of(const std::wstring& name) {
    return server_folder(name) + L"\\orvandel.tovek";
}
std::wstring log_of(const std::wstring& name) {
    return server_folder(name) + L"\\vistrelle.log";
}
std::wstring example_file() {
    return own_folder() + L"\\orvandel.tovek.example";
}
std::wstring why(DWORD error) {
    return widen(error_text(error));
}

// A folder, made unless it is there; 0, or the Windows error.
DWORD make_folder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return GetLastError();
}

bool registered(const std::wstring& name, ServiceFacts& facts) {
    facts = ask_service(server_service_name(name));
    return facts.error == 0;
}

int no_service(const std::wstring& name, const wchar_t* what) {
    say(std::wstring(what) + L": there is no service " + server_service_name(name) + L"; vistrelle-service add " +
        name + L" makes it.");
    return NOT_DONE;
}

}  // namespace

int add_server(const std::wstring& name) {
    const std::wstring service = server_service_name(name);
    const std::wstring folder = server_folder(name);
    const std::wstring settings = settings_of(name);
    ServiceFacts facts;
    if (registered(name, facts)) {
        say(L"Not added: the service " + service + L" exists already; vistrelle-service status shows it.");
        return NOT_DONE;
    }
    if (const DWORD error = make_folder(servers_root())) {
        say(L"Not added: cannot make " + servers_root() + L": " + why(error) + L". Run it as administrator.");
        return NOT_DONE;
    }
    if (const DWORD error = make_folder(folder)) {
        say(L"Not added: cannot make " + folder + L": " + why(error) + L". Run it as administrator.");
        return NOT_DONE;
    }
    if (const DWORD error = set_protected_dacl(folder, server_folder_dacl())) {
        say(L"Not added: cannot set who may use " + folder + L": " + why(error) + L". Run it as administrator.");
        return NOT_DONE;
    }
    if (GetFileAttributesW(settings.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!CopyFileW(example_file().c_str(), settings.c_str(), TRUE)) {
            say(L"Not added: cannot copy " + example_file() + L" to " + settings + L": " + why(GetLastError()) + L".");
            return NOT_DONE;
        }
        say(L"Made " + settings + L" from the example.");
    } else {
        say(L"Kept " + settings + L", which was there.");
    }
    if (const DWORD error = set_protected_dacl(settings, settings_file_dacl())) {
        say(L"Not added: cannot set who may read " + settings + L": " + why(error) + L".");
        return NOT_DONE;
    }
    say(L"Only Administrators and NT AUTHORITY\\LocalService (reading) may open it: it holds the admin password.");
    const ServiceDefinition definition = {
        service, L"Vistrelle (" + name + L")",
        L"Start light, chat commands and welcome panel for the server " + name + L": runs vistrelle.exe with " +
            settings + L" and starts it again 5 s after it ends; its lines are in " + log_of(name) + L".",
        L"\"" + own_program() + L"\" --server " + name};
    if (const DWORD error = register_service(definition)) {
        say(L"Not added: the service manager refused the service " + service + L": " + why(error) +
            L". Run it as administrator.");
        return NOT_DONE;
    }
    say(L"Registered the service " + service + L": starts with the machine, as NT AUTHORITY\\LocalService, and "
        L"starts vistrelle.exe again 5 s after each end.");
    if (same_bytes(settings, example_file())) {
        say(L"Not started: " + settings + L" is still the example. Edit it (host, port, admin password), then start "
            L"the server with:");
        say(L"  vistrelle-service start " + name);
        return DONE;
    }
    return start_server(name);
}

int start_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Not started");
    say(L"Checking " + settings_of(name) + L" ...");
    const int check = check_settings_in(server_folder(name));
    if (check != CHECK_CLEAN) {
        say(L"Not started: " + settings_of(name) + L" has errors, or cannot be read (see above). Mend it, then: "
            L"vistrelle-service start " + name);
        return REFUSED;
    }
    if (const DWORD error = start_service(server_service_name(name))) {
        say(L"Not started: the service " + server_service_name(name) + L" did not start: " + why(error) + L"; " +
            log_of(name) + L" may say more.");
        return NOT_DONE;
    }
    say(L"Started " + server_service_name(name) + L": its lines are in " + log_of(name) +
        L"; vistrelle-service status tells how it goes.");
    return DONE;
}

int stop_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Not stopped");
    if (const DWORD error = stop_service(server_service_name(name))) {
        say(L"Not stopped: " + server_service_name(name) + L": " + why(error) + L".");
        return NOT_DONE;
    }
    say(L"Stopped " + server_service_name(name) + L".");
    return DONE;
}

int remove_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Nothing removed");
    if (const DWORD error = remove_service(server_service_name(name))) {
        say(L"Not removed: " + server_service_name(name) + L": " + why(error) + L". Run it as administrator.");
        return NOT_DONE;
    }
    say(L"Removed the service " + server_service_name(name) + L". " + server_folder(name) +
        L" stays, with its settings and logs.");
    return DONE;
}

int show_status() {
    const std::vector<std::wstring> names = known_servers();
    if (names.empty()) {
        say(L"No servers in " + servers_root() + L": vistrelle-service add NAME makes one.");
        return DONE;
    }
    for (const std::wstring& name : names) {
        const ServiceFacts facts = ask_service(server_service_name(name));
        const ServiceRun run = facts.error ? ServiceRun::absent : facts.run;
        std::string text;
        ServerState state;
        const bool have_state = read_state_file(server_folder(name), text) && parse_state_file(text, state);
        const bool example = same_bytes(settings_of(name), example_file());
        say(widen(status_line(ansi(name), run, have_state ? &state : nullptr, example)));
    }
    return DONE;
}

int show_server(const std::wstring& name) {
    ServiceFacts facts;
    int result = DONE;
    if (registered(name, facts)) {
        const bool automatic = facts.start_type == SERVICE_AUTO_START;
        say(L"service " + server_service_name(name) + L": runs " + facts.command_line + L", as " + facts.account +
            L", " + (automatic ? L"automatic start" : L"not automatic start"));
        if (!automatic || facts.account != SERVICE_ACCOUNT) result = NOT_DONE;
        say(L"recovery of " + server_service_name(name) + L": " + facts.recovery);
    } else {
        say(L"service " + server_service_name(name) + L": none (" + why(facts.error) + L")");
        result = NOT_DONE;
    }
    const struct {
        std::wstring path;
        std::string wanted;
    } files[] = {{server_folder(name), server_folder_dacl()}, {settings_of(name), settings_file_dacl()}};
    for (const auto& file : files) {
        say(L"rights asked for " + file.path + L": " + widen(file.wanted));
        const RightsReadBack back = read_back_dacl(file.path, file.wanted);
        if (back.error) {
            say(L"rights Windows holds for " + file.path + L": cannot be read: " + why(back.error));
            continue;
        }
        say(L"rights Windows holds for " + file.path + L": " + widen(back.sddl) +
            (back.as_set ? L" (as asked)" : L" (NOT as asked)"));
    }
    return result;
}

namespace {

// Left by stop_all_servers for the removal of the older version that an
// upgrade runs next, taken away by start_all_servers. Windows' installer
// tells that removal it is part of an upgrade (UPGRADINGPRODUCTCODE); Wine's
// does not, and the marker tells it instead.
std::wstring upgrade_marker() {
    return servers_root() + L"\\upgrading";
}

// A marker younger than this is an upgrade under way; an older one was left
// by an upgrade that broke off, and a removal removes the servers after all.
constexpr ULONGLONG UPGRADE_MARKER_LIFE_S = 600;

bool upgrade_under_way() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(upgrade_marker().c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const ULONGLONG written = ticks(data.ftLastWriteTime);
    const ULONGLONG now = ticks(now_time);
    // FILETIME counts 100 ns.
    return now >= written && (now - written) / 10000000ULL < UPGRADE_MARKER_LIFE_S;
}

}  // namespace

int stop_all_servers() {
    if (GetFileAttributesW(servers_root().c_str()) != INVALID_FILE_ATTRIBUTES) {
        HANDLE marker = CreateFileW(upgrade_marker().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    }
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts) || facts.run == ServiceRun::stopped) continue;
        const DWORD error = stop_service(server_service_name(name));
        say(server_service_name(name) + (error ? L": not stopped: " + why(error) : L": stopped"));
    }
    return DONE;
}

int start_all_servers() {
    DeleteFileW(upgrade_marker().c_str());
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts) || facts.start_type != SERVICE_AUTO_START) continue;
        if (same_bytes(settings_of(name), example_file())) {
            say(server_service_name(name) + L": not started, its settings are still the example");
            continue;
        }
        start_server(name);
    }
    return DONE;
}

int remove_all_servers() {
    if (upgrade_under_way()) {
        say(L"An upgrade is under way: the servers stay registered, stopped, for the new version to start.");
        return stop_all_servers();
    }
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts)) continue;
        const DWORD error = remove_service(server_service_name(name));
        say(server_service_name(name) + (error ? L": not removed: " + why(error) : L": removed"));
    }
    return DONE;
}
