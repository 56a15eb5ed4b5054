// What the verbs say to the operator, line by line: the texts a Command
// Prompt shows and the installer's log keeps, and that tests and scripts
// wait for. Plain C++, unit-tested on Linux; the Win32 layer fills in the
// paths and the system's own error texts. NAME is a server's name, the
// paths are as Windows gives them.
#pragma once

#include <string>

#include "server_rules.h"

// "vistrelle-service " and the verb line that does it: "vistrelle-service start one".
std::wstring command_for(const wchar_t* verb, const std::wstring& name);

// `what` ("Not started", "Nothing removed", ...): there is no such service.
std::wstring no_such_server(const wchar_t* what, const std::wstring& name);
std::wstring exists_already(const std::wstring& name);

// add, step by step.
std::wstring moved_aside(const std::wstring& folder, const std::wstring& aside, const std::string& why);
std::wstring took_back(const std::wstring& folder);
std::wstring folder_refused(const std::wstring& folder, const std::string& why);
std::wstring settings_made(const std::wstring& settings, const std::wstring& from);
std::wstring settings_kept(const std::wstring& settings);
std::wstring registered_line(const std::wstring& name, const std::string& sid);
std::wstring no_sid_types(const std::wstring& error);
// The last lines of add: why it did not start, and the command that starts it.
std::wstring add_not_started(const std::wstring& settings, bool still_example);

// start and restart: `refused` is "Not started" or "Not restarted".
std::wstring still_the_example(const wchar_t* refused, const std::wstring& settings, const std::wstring& name);
std::wstring check_found_errors(const wchar_t* refused, const std::wstring& settings);
std::wstring runs_already(const std::wstring& name);
// After a check that found errors: the server runs on, or stays stopped.
std::wstring restart_left(const std::wstring& name, bool running);
// `done` is "Started" or "Restarted".
std::wstring started_line(const wchar_t* done, const std::wstring& name);
std::wstring stopped_line(const std::wstring& name);
std::wstring removed_line(const std::wstring& name, const std::wstring& folder);

// The installer's verbs, one line per server, as bytes: a server's name is
// ASCII, and the checker's line in `decision.why` is in the settings
// file's own code page.
std::string upgrade_line(const std::string& name, const UpgradeDecision& decision, bool running, bool boot_start);
std::string migrated_line(const std::string& name, const std::string& sid, const MigratePlan& plan);

// How show names a start type and a SID type as Windows reports them
// (winsvc.h's numbers, written here so Linux can build them).
constexpr unsigned long START_AUTO = 2;    // SERVICE_AUTO_START
constexpr unsigned long START_DEMAND = 3;  // SERVICE_DEMAND_START
constexpr unsigned long START_DISABLED = 4;
constexpr unsigned long SID_NONE = 0;      // SERVICE_SID_TYPE_NONE
constexpr unsigned long SID_UNRESTRICTED = 1;
constexpr unsigned long SID_RESTRICTED = 3;
std::wstring start_type_text(unsigned long start_type);
std::wstring sid_type_text(unsigned long sid_type);
// "rights of PATH: asked: SDDL" and "rights of PATH: Windows: SDDL (as asked)".
std::wstring rights_asked_line(const std::wstring& path, const std::string& sddl);
std::wstring rights_held_line(const std::wstring& path, const std::string& sddl, bool as_asked);
