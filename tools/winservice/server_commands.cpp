/*
 * Carries out the operator's and the installer's verbs. Most follow one pattern: gather facts
 * about the service, the folders and the settings, let the core's functions decide or word the
 * result, act, say a line and return an exit status. The servers' root gets its owner and rights
 * before a server's folder is made or migrated in it. In an upgrade the verbs share a mark:
 * stop_all_servers writes down which servers ran, remove_all_servers leaves the services
 * registered while it is there, migrate_servers reads from it what ran, and start_all_servers
 * deletes it and starts what may start.
 */
#include "server_commands.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "check_command.h"
#include "folder_rights.h"
#include "log_tail.h"
#include "rights.h"
#include "server_folder.h"
#include "server_name.h"
#include "server_rules.h"
#include "server_state.h"
#include "service_control.h"
#include "service_registry.h"
#include "service_sid.h"
#include "service_verbs.h"
#include "settings_gate.h"
#include "state_file.h"
#include "upgrade_record.h"
#include "verb_messages.h"
#include "win_text.h"

// The core names Windows' numbers without its headers.
static_assert(START_AUTO == SERVICE_AUTO_START && START_DEMAND == SERVICE_DEMAND_START &&
                  START_DISABLED == SERVICE_DISABLED,
              "start types");
static_assert(SID_NONE == SERVICE_SID_TYPE_NONE && SID_UNRESTRICTED == SERVICE_SID_TYPE_UNRESTRICTED &&
                  SID_RESTRICTED == SERVICE_SID_TYPE_RESTRICTED,
              "SID types");

namespace {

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
// Worked out from the service's name alone, so add_server can write the SID into the rights of the
// folder and the settings before the service is registered.
std::string sid_of(const std::wstring& name) {
    return service_sid(ansi(server_service_name(name)));
}


// False for every failed query, not only for a missing service; facts.error keeps the reason,
// which show_server prints.
bool registered(const std::wstring& name, ServiceFacts& facts) {
    facts = ask_service(server_service_name(name));
    return facts.error == 0;
}

int no_service(const std::wstring& name, const wchar_t* what) {
    say(no_such_server(what, name));
    return EXIT_REFUSED;
}

// %ProgramData%\Vistrelle as the core says: made, or moved aside when it is
// no plain folder, and given its owner and rights. 0, or the Windows error
// (said).
DWORD make_servers_root() {
    const std::wstring root = servers_root();
    // The facts are compared with the same SDDL that is set below, so a root this function made
    // earlier and nobody changed reads back as asked.
    const FolderDecision d = decide_servers_root(path_facts(root, servers_root_sddl()));
    if (d.action == FolderAction::move_aside) {
        const std::wstring aside = widen(aside_name(ansi(root), local_time_text()));
        // Without flags the move fails when the target name is taken, so nothing that was moved
        // aside before is overwritten.
        if (!MoveFileExW(root.c_str(), aside.c_str(), 0)) {
            const DWORD error = GetLastError();
            say(L"Cannot move " + root + L" aside (" + widen(d.why) + L"): " + why(error));
            return error;
        }
        say(L"Moved " + root + L" aside to " + aside + L": " + widen(d.why) + L".");
    }
    // Only take_back uses the folder that is there. In the other cases the name should be free by
    // now, and a folder that turns up in between makes CreateDirectoryW fail with
    // ERROR_ALREADY_EXISTS instead of being adopted.
    if (d.action != FolderAction::take_back && !CreateDirectoryW(root.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        say(L"Cannot make " + root + L": " + why(error));
        return error;
    }
    // Done for a root taken back as well as for a new one: rights_kept compares against what was
    // set here.
    if (const DWORD error = set_owner_and_rights(root, servers_root_sddl())) {
        say(L"Cannot give " + root + L" its owner and rights: " + why(error));
        return error;
    }
    return 0;
}

// Whether the system keeps what it was given: the root's rights, just set,
// read back as asked. Wine answers with its own.
bool rights_kept() {
    // Means something only right after make_servers_root has succeeded. When it is false, a
    // mismatch on any other path says nothing about who made that path, so add_server passes the
    // answer on as history and migrate_servers goes by the service's mark instead.
    return read_back_rights(servers_root(), servers_root_sddl()).as_set;
}

// Writes `note` into the server's state file, for status to show.
void note_in_state(const std::wstring& name, const std::string& note) {
    std::string text;
    ServerState state;
    // A state file that can be read and parsed keeps its kind and time, and only the note is
    // replaced. When it is missing or does not parse, the server is written down as stopped since
    // now, because `since` needs some time to show.
    if (!read_state_file(server_folder(name), text) || !parse_state_file(text, state)) {
        state = ServerState{};
        state.kind = ServerKind::stopped;
        state.since = local_time_text();
    }
    state.note = note;
    state.next.clear();
    write_state_file(server_folder(name), state_file_text(state));
}

// Either one is enough: a server that was removed has no service but still has its folder, and its
// log and rights can still be shown.
bool server_known(const std::wstring& name) {
    ServiceFacts facts;
    return registered(name, facts) || GetFileAttributesW(server_folder(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The check before a start: the example's file and a file with errors are
// refused with a line naming the file. 0 when it may start.
int gate(const std::wstring& name, const wchar_t* refused) {
    // Compared before the check, so an unedited copy is refused as such, whatever the check would
    // say about its contents.
    if (same_bytes(settings_of(name), example_file())) {
        say(still_the_example(refused, settings_of(name), name));
        return EXIT_REFUSED;
    }
    say(L"Checking " + settings_of(name) + L" ...");
    if (check_settings_in(server_folder(name)) != CHECK_CLEAN) {
        say(check_found_errors(refused, settings_of(name)));
        return EXIT_REFUSED;
    }
    // Has to be 0: start_server takes any other value from here as the exit status to return.
    return EXIT_DONE;
}

// Boot start, then the start itself.
int boot_and_start(const std::wstring& name, const wchar_t* done) {
    const std::wstring service = server_service_name(name);
    // The start type comes first, so a server reported as started is also one that comes back
    // after a reboot. If it cannot be set, the service is not started at all.
    if (const DWORD error = set_start_type(service, true)) {
        say(L"Not started: " + service + L" cannot be made to start at boot: " + why(error) + L".");
        return EXIT_FAILED;
    }
    if (const DWORD error = start_service(service)) {
        say(L"Not started: the service " + service + L" did not start: " + why(error) +
            L"; vistrelle-service log " + name + L" may say more.");
        return EXIT_FAILED;
    }
    say(started_line(done, name));
    return EXIT_DONE;
}

// Every path of the server that is there, given its owner and rights.
DWORD set_server_rights(const std::wstring& name) {
    // An empty p.name stands for the server's folder itself, any other for a file in it. Paths
    // that do not exist are passed over, and the first failure ends the loop, with the paths
    // before it already changed.
    for (const ServerPathRights& p : server_paths(sid_of(name))) {
        const std::wstring path = p.name.empty() ? server_folder(name) : server_folder(name) + L"\\" + widen(p.name);
        const PathFacts facts = path_facts(path, p.sddl);
        if (!facts.exists) continue;
        // All names of a file with hard links share one security descriptor, so setting it here
        // would also change who may use the file under its other names. Such a path is left alone
        // and does not count as an error: the caller still gets 0.
        if (!may_set_rights(facts)) {
            say(L"Left as it is: " + path + L" is a link or has more than one name; look at it, then remove it.");
            continue;
        }
        if (const DWORD error = set_owner_and_rights(path, p.sddl)) {
            say(L"Cannot give " + path + L" its owner and rights: " + why(error));
            return error;
        }
    }
    return 0;
}

}  // namespace

int add_server(const std::wstring& name, const std::wstring& settings_from) {
    const std::wstring service = server_service_name(name);
    const std::wstring folder = server_folder(name);
    const std::wstring settings = settings_of(name);
    const std::string sid = sid_of(name);
    ServiceFacts facts;
    // Asked before anything is made or moved, so adding a name twice leaves the first server as it
    // was.
    if (registered(name, facts)) {
        say(exists_already(name));
        return EXIT_REFUSED;
    }
    const std::wstring source = settings_from.empty() ? example_file() : settings_from;
    // Also ahead of the first change on disk: a mistyped settings path leaves no root or folder
    // behind.
    if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
        say(L"Not added: there is no file " + source + L" to copy.");
        return EXIT_REFUSED;
    }
    if (make_servers_root()) return EXIT_FAILED;
    // Must follow make_servers_root, as rights_kept reads the root's rights. The two answers tell
    // the decision whether read-back rights can be relied on, and whether this wrapper has
    // recorded the folder as its own.
    const FolderHistory history{rights_kept(), recorded_as_made(name, folder)};
    // Both paths are measured against the SDDL this function sets on them further down, so the
    // folder of an earlier add, left unchanged, matches.
    const FolderDecision d = decide_server_folder(path_facts(folder, server_folder_sddl(sid)),
                                                  path_facts(settings, settings_file_sddl(sid)), history);
    if (d.action == FolderAction::refuse) {
        say(folder_refused(folder, d.why));
        return EXIT_REFUSED;
    }
    if (d.action == FolderAction::move_aside) {
        const std::wstring aside = widen(aside_name(ansi(folder), local_time_text()));
        if (!MoveFileExW(folder.c_str(), aside.c_str(), 0)) {
            say(L"Not added: cannot move " + folder + L" aside: " + why(GetLastError()) + L".");
            return EXIT_FAILED;
        }
        say(moved_aside(folder, aside, d.why));
    }
    // After a move aside the name is free, so that case goes on to CreateDirectoryW like a folder
    // that was never there. One that appears meanwhile ends the add.
    if (d.action == FolderAction::take_back) {
        say(took_back(folder));
    } else if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        say(L"Not added: cannot make " + folder + L": " + why(GetLastError()) + L". Run it as administrator.");
        return EXIT_FAILED;
    }
    // Comes before the settings are copied, so the file with the admin password is not put into a
    // folder that still has the rights inherited from above.
    if (const DWORD error = set_owner_and_rights(folder, server_folder_sddl(sid))) {
        say(L"Not added: cannot set who may use " + folder + L": " + why(error) + L". Run it as administrator.");
        return EXIT_FAILED;
    }
    // Recorded only once the owner and rights are in place; recorded_as_made finds it at the next
    // add of this name.
    record_made_folder(name, folder);
    const bool have = GetFileAttributesW(settings.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A file already there is kept only when no other was named: "add NAME" on a folder taken back
    // leaves the operator's settings, while "add NAME" with a settings file replaces them, which
    // is why CopyFileW gets FALSE for failing on an existing file.
    if (!have || !settings_from.empty()) {
        if (!CopyFileW(source.c_str(), settings.c_str(), FALSE)) {
            say(L"Not added: cannot copy " + source + L" to " + settings + L": " + why(GetLastError()) + L".");
            return EXIT_FAILED;
        }
        say(settings_made(settings, source));
    } else {
        say(settings_kept(settings));
    }
    // Needed after a copy and for a kept file alike: a new file starts with the rights the folder
    // passes on, an overwritten one keeps those it had.
    if (const DWORD error = set_owner_and_rights(settings, settings_file_sddl(sid))) {
        say(L"Not added: cannot set who may read " + settings + L": " + why(error) + L".");
        return EXIT_FAILED;
    }
    say(L"Only Administrators, SYSTEM and the service's own SID (reading) may open it: it holds the admin password.");
    const ServiceDefinition definition = {
        service, L"Vistrelle (" + name + L")",
        L"Start light, chat commands and welcome panel for the server " + name + L": runs vistrelle.exe with " +
            settings + L" and starts it again after it ends; its lines are in " + log_of(name) + L".",
        L"\"" + own_program() + L"\" --server " + name};
    // Two results: the return value says whether the service was registered, and ends the add if
    // not; sid_error says that only the SID type could not be set, which is reported below while
    // the add goes on.
    DWORD sid_error = 0;
    if (const DWORD error = register_service(definition, sid_error)) {
        say(L"Not added: the service manager refused the service " + service + L": " + why(error) +
            L". Run it as administrator.");
        return EXIT_FAILED;
    }
    // The mark is what migrate_servers looks for to tell this service from one the older wrapper
    // registered.
    mark_own_sid(service);
    say(registered_line(name, sid));
    if (sid_error) say(no_sid_types(why(sid_error)));
    say(add_not_started(settings, same_bytes(settings, example_file())));
    say(L"  " + command_for(L"start", name));
    return EXIT_DONE;
}

int start_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Not started");
    if (facts.run == ServiceRun::running || facts.run == ServiceRun::starting) {
        say(runs_already(name));
        return EXIT_REFUSED;
    }
    if (const int refused = gate(name, L"Not started")) return refused;
    return boot_and_start(name, L"Started");
}

int stop_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Not stopped");
    const std::wstring service = server_service_name(name);
    // Set before the stop, so a server reported as stopped does not come back at the next boot. If
    // this fails, the service is left running.
    if (const DWORD error = set_start_type(service, false)) {
        say(L"Not stopped: " + service + L" cannot be made to start on demand: " + why(error) + L".");
        return EXIT_FAILED;
    }
    if (const DWORD error = stop_service(service)) {
        say(L"Not stopped: " + service + L": " + why(error) + L".");
        return EXIT_FAILED;
    }
    say(stopped_line(name));
    return EXIT_DONE;
}

int restart_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Not restarted");
    const bool running = facts.run == ServiceRun::running || facts.run == ServiceRun::starting;
    // The settings are checked while the server still runs: a mistake in the file costs a refused
    // restart, not a server that is down. `running` was read before the check and only words the
    // message.
    if (gate(name, L"Not restarted") != EXIT_DONE) {
        say(restart_left(name, running));
        return EXIT_REFUSED;
    }
    if (const DWORD error = stop_service(server_service_name(name))) {
        say(L"Not restarted: " + server_service_name(name) + L" did not stop: " + why(error) + L".");
        return EXIT_FAILED;
    }
    return boot_and_start(name, L"Restarted");
}

int remove_server(const std::wstring& name) {
    ServiceFacts facts;
    if (!registered(name, facts)) return no_service(name, L"Nothing removed");
    // Only the service goes. Nothing here touches the folder, so its settings and logs stay and
    // server_known still finds the name.
    if (const DWORD error = remove_service(server_service_name(name))) {
        say(L"Not removed: " + server_service_name(name) + L": " + why(error) + L". Run it as administrator.");
        return EXIT_FAILED;
    }
    say(removed_line(name, server_folder(name)));
    return EXIT_DONE;
}

int show_status() {
    const std::vector<std::wstring> names = known_servers();
    if (names.empty()) {
        say(L"No servers in " + servers_root() + L": vistrelle-service add NAME makes one.");
        return EXIT_DONE;
    }
    // Taken once, so all lines are worked out against the same moment.
    const std::string now = local_time_text();
    for (const std::wstring& name : names) {
        const ServiceFacts facts = ask_service(server_service_name(name));
        const ServiceRun run = facts.error ? ServiceRun::absent : facts.run;
        std::string text;
        ServerState state;
        // The state counts only when the file was both read and parsed; otherwise status_line gets
        // a null pointer instead of a half-filled state.
        const bool have_state = read_state_file(server_folder(name), text) && parse_state_file(text, state);
        const bool example = same_bytes(settings_of(name), example_file());
        say(widen(status_line(ansi(name), run, have_state ? &state : nullptr, example, now)));
    }
    return EXIT_DONE;
}

int show_server(const std::wstring& name) {
    if (!server_known(name)) return no_service(name, L"Nothing to show");
    const std::wstring service = server_service_name(name);
    const std::string sid = sid_of(name);
    // Every item is printed twice, first as "asked", what this program would set, then as
    // "Windows", what the system holds. The "asked" line is built without looking at the service,
    // so the two can be compared even when they differ.
    say(L"service " + service + L": asked: runs \"" + own_program() + L"\" --server " + name +
        L", as NT AUTHORITY\\LocalService, SID type unrestricted (" + widen(sid) +
        L"), starts on demand until start");
    ServiceFacts facts;
    if (registered(name, facts)) {
        const std::wstring sid_type =
            facts.sid_error ? L"cannot be read: " + why(facts.sid_error) : sid_type_text(facts.sid_type);
        say(L"service " + service + L": Windows: runs " + facts.command_line + L", as " + facts.account + L", SID type " +
            sid_type + L", " + start_type_text(facts.start_type));
        say(L"service " + service + L": Windows: recovery " + facts.recovery);
    } else {
        say(L"service " + service + L": Windows: none (" + why(facts.error) + L")");
    }
    struct Shown {
        std::wstring path;
        std::string sddl;
    };
    // The two folders all servers share come first, then this server's own paths. Those that do
    // not exist are skipped below.
    std::vector<Shown> shown = {{servers_root(), servers_root_sddl()}, {own_folder(), install_folder_sddl()}};
    for (const ServerPathRights& p : server_paths(sid))
        shown.push_back({p.name.empty() ? server_folder(name) : server_folder(name) + L"\\" + widen(p.name), p.sddl});
    for (const Shown& s : shown) {
        if (GetFileAttributesW(s.path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        say(rights_asked_line(s.path, s.sddl));
        const RightsReadBack back = read_back_rights(s.path, s.sddl);
        if (back.error) {
            say(L"rights of " + s.path + L": Windows: cannot be read: " + why(back.error));
            continue;
        }
        say(rights_held_line(s.path, back.sddl, back.as_set));
    }
    return EXIT_DONE;
}

int print_log(const std::wstring& name, unsigned lines) {
    if (!server_known(name)) return no_service(name, L"No log");
    std::string text;
    // The running service holds the log open for writing, so an open that did not share writing
    // would fail. Sharing delete lets the service move the log aside while it is being read here.
    HANDLE file = CreateFileW(log_of(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say(L"No log: " + log_of(name) + L" cannot be read: " + why(GetLastError()));
        return EXIT_DONE;
    }
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    // The whole log is in memory by now, and the last lines are picked from it in one go.
    const std::string tail = last_lines(text, lines);
    std::fwrite(tail.data(), 1, tail.size(), stdout);
    std::fflush(stdout);
    return EXIT_DONE;
}

namespace {

// The older wrapper's mark of an upgrade, for the older wrapper's own
// remove-all only: this wrapper never reads it.
std::wstring legacy_marker() {
    return servers_root() + L"\\upgrading";
}

}  // namespace

int stop_all_servers() {
    std::vector<std::wstring> running;
    std::vector<std::wstring> names = known_servers();
    for (const std::wstring& name : names) {
        ServiceFacts facts;
        // Everything but stopped counts, so a service that is still starting is written down and
        // stopped too.
        if (registered(name, facts) && facts.run != ServiceRun::stopped) running.push_back(name);
    }
    // Written before the first stop, because afterwards nothing would show which servers had run,
    // and a run cut short still leaves the full list. When it cannot be written, that is said and
    // the servers are stopped all the same.
    if (const DWORD error = write_upgrade_mark(running))
        say(L"The upgrade cannot be marked under HKEY_LOCAL_MACHINE\\" + std::wstring(UPGRADE_KEY) + L": " + why(error));
    // The root is not made here: without it there is no place for the older wrapper's marker, and
    // nothing is written. The file stays empty, as its being there is the whole message.
    if (GetFileAttributesW(servers_root().c_str()) != INVALID_FILE_ATTRIBUTES) {
        HANDLE marker = CreateFileW(legacy_marker().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    }
    // One service that will not stop does not keep the others from being tried, and the exit
    // status stays EXIT_DONE; the line for each service tells how it went.
    for (const std::wstring& name : running) {
        const DWORD error = stop_service(server_service_name(name));
        say(server_service_name(name) + (error ? L": not stopped: " + why(error) : L": stopped"));
    }
    return EXIT_DONE;
}

int start_all_servers() {
    // Both marks go before the first start, so the upgrade counts as over even when a server fails
    // to start, and a later remove_all_servers removes the services again.
    delete_upgrade_mark();
    DeleteFileW(legacy_marker().c_str());
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts)) continue;
        UpgradeFacts u;
        u.boot_start = facts.start_type == SERVICE_AUTO_START;
        u.running = facts.run == ServiceRun::running || facts.run == ServiceRun::starting;
        u.still_example = same_bytes(settings_of(name), example_file());
        std::string report;
        // The settings are checked only for a server that could be started: set to boot start, not
        // running yet, and with a file that is no longer the example. For the others check_clean
        // and check_error keep their defaults, and the flags that ruled them out go to the
        // decision.
        if (u.boot_start && !u.running && !u.still_example) {
            u.check_clean = check_settings_in(server_folder(name), &report) == CHECK_CLEAN;
            u.check_error = first_check_error(report);
        }
        UpgradeDecision d = decide_upgrade_start(u);
        // A start that fails replaces the decision, so the line said and the note in the state
        // file both carry the Windows error.
        if (d.start) {
            if (const DWORD error = start_service(server_service_name(name)))
                d = {false, "the service did not start: " + error_text(error)};
        }
        say(widen(upgrade_line(ansi(name), d, u.running, u.boot_start)));
        // The reason is kept for show_status, since what is said here is gone once the installer
        // has ended. A server without a reason keeps its state file untouched.
        if (!d.why.empty()) note_in_state(name, d.why);
    }
    return EXIT_DONE;
}

int remove_all_servers() {
    std::vector<std::wstring> running;
    // Only whether the mark is there matters here; the list read with it is not used. During an
    // upgrade this verb stops the services and leaves their registration, start type included, for
    // migrate_servers and start_all_servers to work with.
    if (read_upgrade_mark(running)) {
        say(L"An upgrade is under way: the servers stay registered, stopped, for the new version to start.");
        for (const std::wstring& name : known_servers()) stop_service(server_service_name(name));
        return EXIT_DONE;
    }
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts)) continue;
        const DWORD error = remove_service(server_service_name(name));
        say(server_service_name(name) + (error ? L": not removed: " + why(error) : L": removed"));
    }
    return EXIT_DONE;
}

int migrate_servers() {
    std::vector<std::wstring> ran;
    // The result is not tested, as a migration may also run without a mark; then whether the
    // service runs now decides.
    read_upgrade_mark(ran);
    if (make_servers_root()) return EXIT_FAILED;
    int result = EXIT_DONE;
    // Asked once for all servers, right after the root's rights were set.
    const bool kept = rights_kept();
    for (const std::wstring& name : known_servers()) {
        ServiceFacts facts;
        if (!registered(name, facts)) continue;
        const std::string sid = sid_of(name);
        const std::wstring service = server_service_name(name);
        MigrateFacts m;
        // The older wrapper left no mark; a SID type Windows reports other
        // than unrestricted outweighs the mark.
        m.own_sid = marked_own_sid(service) && (facts.sid_error || facts.sid_type == SERVICE_SID_TYPE_UNRESTRICTED);
        // A service of an older version runs that version's program, in
        // the folder it was installed in: from now on it runs this one.
        const std::wstring program = L"\"" + own_program() + L"\" --server " + name;
        // Compared whole but without regard to case, as Windows paths are: "C:\Apps" and "c:\apps"
        // in the command line are the same program and cause no change. A failure here sets the
        // exit status but does not end this server's migration.
        if (CompareStringOrdinal(facts.command_line.c_str(), -1, program.c_str(), -1, TRUE) != CSTR_EQUAL) {
            const DWORD moved = set_command_line(service, program);
            say(service + (moved ? L": still runs " + facts.command_line + L": " + why(moved)
                                 : L": runs " + program + L" now"));
            if (moved) result = EXIT_FAILED;
        }
        // A missing settings file does not count against the server: the folder's rights then
        // decide alone.
        const PathFacts settings = path_facts(settings_of(name), settings_file_sddl(sid));
        // Where the system reads back rights of its own, the wrapper's mark
        // is all there is to go by.
        m.rights_as_made = kept ? path_facts(server_folder(name), server_folder_sddl(sid)).rights_as_made &&
                                      (!settings.exists || settings.rights_as_made)
                                : m.own_sid;
        // After stop_all_servers nothing runs any more, so the list from the mark stands in for
        // the run state. Names are compared without case, as service names are.
        m.ran = facts.run == ServiceRun::running ||
                std::any_of(ran.begin(), ran.end(), [&name](const std::wstring& n) {
                    return CompareStringOrdinal(n.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
                });
        const MigratePlan plan = plan_migration(m);
        if (!plan.needed) continue;
        // From here each step runs only if those before it succeeded, with `error` carrying the
        // first failure to the end. The service is stopped first, so it is not at work in its
        // folder while the SID and the rights change.
        DWORD error = stop_service(service);
        if (!error) {
            error = set_own_sid(service);
            // A service manager that keeps no SID types: the rights still go.
            if (error == ERROR_INVALID_LEVEL) error = 0;
        }
        // The marks are set before the paths get their rights. They record whose service and
        // folder these are, not that the migration is complete.
        if (!error) {
            mark_own_sid(service);
            // Its folder is the wrapper's now: a later add takes it back.
            record_made_folder(name, server_folder(name));
        }
        if (!error) error = set_server_rights(name);
        if (!error && plan.change_start_type) error = set_start_type(service, plan.boot_start);
        // The next server is still tried; `result` keeps the failure for the exit status.
        if (error) {
            say(service + L": not moved to the new rights: " + why(error));
            result = EXIT_FAILED;
            continue;
        }
        say(widen(migrated_line(ansi(name), sid, plan)));
        // A failed start is said but leaves `result` alone, as the move to the new rights is done
        // by then.
        if (plan.start_again) {
            const DWORD started = start_service(service);
            say(service + (started ? L": not started again: " + why(started) : L": started again"));
        }
    }
    return result;
}

int set_installed_rights() {
    if (make_servers_root()) return EXIT_FAILED;
    say(L"Set the owner and rights of " + servers_root() + L": " + widen(servers_root_sddl()));
    // Unlike the servers' root, this folder is neither made nor moved aside: it is the one the
    // program itself sits in. The services run their program from here, so whoever can change it
    // decides what they run.
    if (const DWORD error = set_owner_and_rights(own_folder(), install_folder_sddl())) {
        say(L"Cannot give " + own_folder() + L" its owner and rights: " + why(error) +
            L"; the program's folder must be one only administrators can change.");
        return EXIT_FAILED;
    }
    say(L"Set the owner and rights of " + own_folder() + L": " + widen(install_folder_sddl()));
    return EXIT_DONE;
}
