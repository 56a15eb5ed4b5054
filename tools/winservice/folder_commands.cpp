/*
 * Installs and removes the service for the server in the program's own folder, telling the
 * operator about each step. Both commands derive the service's name from the folder and build the
 * same command line, which install registers and uninstall compares to see whose service it is.
 * Install checks the settings and the name before it registers, then grants rights, then starts; a
 * failed grant takes the registration back, a failed start leaves it.
 */
#include "folder_commands.h"

#include <windows.h>

#include "check_command.h"
#include "rights.h"
#include "service_control.h"
#include "service_name.h"
#include "service_registry.h"
#include "settings_gate.h"
#include "win_text.h"

namespace {

// Not the numbers of service_verbs.h: 2 means not done here, while there it is EXIT_USAGE and a
// failure is 3.
constexpr int DONE = 0;
constexpr int REFUSED = 1;
constexpr int NOT_DONE = 2;

std::wstring why(DWORD error) {
    return widen(error_text(error));
}

std::wstring folder_service_name() {
    return widen(service_name_for_folder(own_folder()));
}

// What this folder's service runs: its vistrelle-service.exe in quotes.
std::wstring folder_command_line() {
    // The quotes keep a path with spaces in one piece; without them Windows could try
    // C:\Program.exe for a folder under C:\Program Files.
    return L"\"" + own_folder() + L"\\vistrelle-service.exe\"";
}

// Paths that differ only in case name the same program. CompareStringOrdinal returns 0 when it
// fails, which counts as different, so uninstall then removes nothing.
bool same_ignoring_case(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

int install_folder_service() {
    const std::wstring folder = own_folder();
    const std::wstring settings = folder + L"\\orvandel.tovek";
    const std::wstring example = folder + L"\\orvandel.tovek.example";
    if (GetFileAttributesW(settings.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // TRUE makes the copy fail if orvandel.tovek exists after all, for instance when only its
        // attributes could not be read, so settings already there are not overwritten.
        if (!CopyFileW(example.c_str(), settings.c_str(), TRUE)) {
            say(L"Not installed: there is no orvandel.tovek in \"" + folder + L"\", and orvandel.tovek.example "
                L"cannot be copied to it: " + why(GetLastError()) + L".");
            return NOT_DONE;
        }
        say(L"Made orvandel.tovek from orvandel.tovek.example: edit it for your server.");
    }
    say(L"Checking orvandel.tovek in \"" + folder + L"\" ...");
    if (check_settings_in(folder) != CHECK_CLEAN) {
        say(L"Not installed: orvandel.tovek has errors, or cannot be read (see above). Mend it, check it again, "
            L"then install again.");
        return REFUSED;
    }
    const std::wstring name = folder_service_name();
    // Error 0 means the service was found. With any other error install goes on, and
    // register_service reports what stands in the way.
    if (ask_service(name).error == 0) {
        say(L"Not installed: a service named " + name + L" exists already. If it is this folder's, it is "
            L"installed: \"sc query " + name + L"\" shows it. To install it again, uninstall it first.");
        return NOT_DONE;
    }
    const ServiceDefinition definition = {
        name, L"Vistrelle (" + folder + L")",
        L"Start light, chat commands and welcome panel for the server of " + folder +
            L": runs vistrelle.exe there and starts it again 5 s after it ends; its lines are in vistrelle.log there.",
        folder_command_line()};
    if (const DWORD error = register_service(definition)) {
        say(L"Not installed: the service manager refused the service " + name + L": " + why(error) +
            L". Run it as administrator.");
        return NOT_DONE;
    }
    say(L"Registered the service " + name + L": starts with the machine, as NT AUTHORITY\\LocalService, starts "
        L"vistrelle.exe again 5 s after each end.");
    if (const DWORD error = grant_local_service(folder)) {
        // Left registered, the service would make the next install stop at "exists already".
        remove_service(name);
        say(L"Not installed: NT AUTHORITY\\LocalService cannot be let into \"" + folder + L"\": " + why(error) +
            L"; the service is removed again.");
        return NOT_DONE;
    }
    say(L"Let NT AUTHORITY\\LocalService read and change the files of this folder.");
    if (const DWORD error = start_service(name)) {
        // The service stays registered here, so the way on is sc start; a second install would
        // stop at the name check.
        say(L"Installed, but it did not start: " + why(error) + L". \"" + folder + L"\\vistrelle.log\" may say why; "
            L"start it with \"sc start " + name + L"\" once mended.");
        return NOT_DONE;
    }
    say(L"Installed and started: the service " + name + L" runs vistrelle.exe in \"" + folder + L"\".");
    say(L"  its lines:  \"" + folder + L"\\vistrelle.log\"");
    say(L"  stop/start: sc stop " + name + L"  /  sc start " + name);
    return DONE;
}

int uninstall_folder_service() {
    const std::wstring name = folder_service_name();
    const ServiceFacts facts = ask_service(name);
    // A missing service is a refusal, while any other error means its owner cannot be told, so
    // nothing is removed and the result is NOT_DONE.
    if (facts.error == ERROR_SERVICE_DOES_NOT_EXIST) {
        say(L"Nothing removed: no service named " + name + L" is installed.");
        return REFUSED;
    }
    if (facts.error) {
        say(L"Nothing removed: the service manager cannot be asked about " + name + L": " + why(facts.error) + L".");
        return NOT_DONE;
    }
    // Two folders can give the same name ("server one", "server-one"): only
    // the service that runs this folder's program is this folder's.
    if (!same_ignoring_case(facts.command_line, folder_command_line())) {
        say(L"Nothing removed: the service " + name + L" is not this folder's: it runs " + facts.command_line + L".");
        return REFUSED;
    }
    if (const DWORD error = remove_service(name)) {
        say(L"Not removed: " + name + L": " + why(error) + L". Run it as administrator.");
        return NOT_DONE;
    }
    say(L"Removed the service " + name + L". orvandel.tovek and the logs stay in \"" + own_folder() + L"\".");
    return DONE;
}
