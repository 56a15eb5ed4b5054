/*
 * Builds the lines shown to the operator and kept in the installer's log, each from its arguments
 * alone: nothing here asks Windows, prints or keeps state. The operator's lines are wide strings,
 * the installer's lines for each server are bytes. service_of and command_for supply the service
 * names and commands quoted in the wide lines, so these read the same throughout.
 */
#include "verb_messages.h"

namespace {

// Each char becomes one wchar_t with no code page applied, which keeps the text intact only when
// it is ASCII.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Server "one" has the service "vistrelle-one". upgrade_line and migrated_line spell the same
// prefix out as bytes, so a change here has to be made there too.
std::wstring service_of(const std::wstring& name) {
    return L"vistrelle-" + name;
}

}  // namespace

std::wstring command_for(const wchar_t* verb, const std::wstring& name) {
    return std::wstring(L"vistrelle-service ") + verb + L" " + name;
}

std::wstring no_such_server(const wchar_t* what, const std::wstring& name) {
    // With "Not started" and "one": "Not started: there is no service vistrelle-one;
    // vistrelle-service add one makes it."
    return std::wstring(what) + L": there is no service " + service_of(name) + L"; " + command_for(L"add", name) +
           L" makes it.";
}

std::wstring exists_already(const std::wstring& name) {
    return L"Not added: the service " + service_of(name) + L" exists already; vistrelle-service status shows it.";
}

std::wstring moved_aside(const std::wstring& folder, const std::wstring& aside, const std::string& why) {
    return L"Moved aside " + folder + L" to " + aside + L": " + wide(why) + L"; a fresh folder is made.";
}

// The other half of removed_line: remove leaves the folder, and a later add that uses it again
// says so with this line.
std::wstring took_back(const std::wstring& folder) {
    return L"Took back " + folder + L", made by vistrelle-service and kept by remove, as it is.";
}

std::wstring folder_refused(const std::wstring& folder, const std::string& why) {
    return L"Not added: " + folder + L" is not used: " + wide(why) + L". Look at it, move it away, then add again.";
}

std::wstring settings_made(const std::wstring& settings, const std::wstring& from) {
    return L"Made " + settings + L" from " + from + L".";
}

std::wstring settings_kept(const std::wstring& settings) {
    return L"Kept " + settings + L", which was there.";
}

std::wstring registered_line(const std::wstring& name, const std::string& sid) {
    return L"Registered the service " + service_of(name) +
           L": starts on demand, as NT AUTHORITY\\LocalService with its own service SID " + wide(sid) + L".";
}

// A server folder's rights name its service by SID (service_sid.h). Without SID types the running
// service does not carry that SID, hence the warning about access lists.
std::wstring no_sid_types(const std::wstring& error) {
    return L"The service manager keeps no service SID types (" + error +
           L"): where access lists hold, the service cannot open its folder.";
}

// Both texts end in "with:", so the command that starts the server has to be printed right after
// them.
std::wstring add_not_started(const std::wstring& settings, bool still_example) {
    if (still_example)
        return L"Not started: " + settings +
               L" is still the example. Edit it (host, port, admin password), then start the server with:";
    return L"Not started yet: check and start it, and from then on at every boot, with:";
}

// The command named is start even when `refused` is "Not restarted".
std::wstring still_the_example(const wchar_t* refused, const std::wstring& settings, const std::wstring& name) {
    return std::wstring(refused) + L": " + settings + L" is still the example: edit it (host, port, admin password), "
           L"then: " + command_for(L"start", name);
}

std::wstring check_found_errors(const wchar_t* refused, const std::wstring& settings) {
    return std::wstring(refused) + L": " + settings + L" has errors, or cannot be read (see above).";
}

std::wstring runs_already(const std::wstring& name) {
    return service_of(name) + L" runs already: " + command_for(L"restart", name) + L" applies its settings again.";
}

// restart checks the settings before it stops anything, so after a failed check a running server
// still has its old settings.
std::wstring restart_left(const std::wstring& name, bool running) {
    return service_of(name) + (running ? L" runs on with the settings it read at its start." : L" stays stopped.");
}

std::wstring started_line(const wchar_t* done, const std::wstring& name) {
    return std::wstring(done) + L" " + service_of(name) + L"; it starts at every boot. vistrelle-service status tells "
           L"how it goes, " + command_for(L"log", name) + L" shows its lines.";
}

std::wstring stopped_line(const std::wstring& name) {
    return L"Stopped " + service_of(name) + L"; it no longer starts at boot (" + command_for(L"start", name) +
           L" starts it again).";
}

std::wstring removed_line(const std::wstring& name, const std::wstring& folder) {
    return L"Removed the service " + service_of(name) + L". " + folder + L" stays, with its settings and logs; " +
           command_for(L"add", name) + L" takes it back.";
}

// The order of the tests decides the line. decision.start alone gives "started"; next, a reason in
// decision.why is reported even if the server runs; only without one do the two flags count. The
// last line is left for a server that starts at boot, does not run and has no reason given.
std::string upgrade_line(const std::string& name, const UpgradeDecision& decision, bool running, bool boot_start) {
    const std::string service = "vistrelle-" + name;
    if (decision.start) return service + ": started";
    if (!decision.why.empty()) return service + ": not started: " + decision.why;
    if (running) return service + ": runs";
    if (!boot_start) return service + ": stays stopped (it starts on demand: it was stopped)";
    return service + ": not started";
}

// plan.boot_start is read only when plan.change_start_type is set; otherwise the line says the
// start type was kept, whatever boot_start holds.
std::string migrated_line(const std::string& name, const std::string& sid, const MigratePlan& plan) {
    return "vistrelle-" + name + ": moved to its own service SID and the new rights (" + sid + "); " +
           (plan.change_start_type ? (plan.boot_start ? "starts at boot" : "starts on demand") : "its start type kept");
}

std::wstring start_type_text(unsigned long start_type) {
    switch (start_type) {
    case START_AUTO: return L"starts at boot";
    case START_DEMAND: return L"starts on demand";
    case START_DISABLED: return L"disabled";
    // A number without a name here is shown as it is, so 1 gives "starts otherwise (1)" and is not
    // mistaken for a known type.
    default: return L"starts otherwise (" + std::to_wstring(start_type) + L")";
    }
}

std::wstring sid_type_text(unsigned long sid_type) {
    switch (sid_type) {
    case SID_NONE: return L"none";
    case SID_UNRESTRICTED: return L"unrestricted";
    case SID_RESTRICTED: return L"restricted";
    // The named values are 0, 1 and 3; a 2 gives "unknown (2)".
    default: return L"unknown (" + std::to_wstring(sid_type) + L")";
    }
}

std::wstring rights_asked_line(const std::wstring& path, const std::string& sddl) {
    return L"rights of " + path + L": asked: " + wide(sddl);
}

// Nothing is compared here: as_asked is the caller's verdict and only picks the ending, whatever
// the SDDL text looks like.
std::wstring rights_held_line(const std::wstring& path, const std::string& sddl, bool as_asked) {
    return L"rights of " + path + L": Windows: " + wide(sddl) + (as_asked ? L" (as asked)" : L" (NOT as asked)");
}
