// What the add-on says about its settings file before it connects, when the
// file holds a named line it cannot use or a line below the positional ones
// that looks like a mistyped setting name: the lines that name them, and the
// status that ends it. Such a file would fail the same way at every start,
// so the add-on says why once and ends with a status that service managers
// are told not to restart on.
#pragma once

#include <ostream>

#include "settings.h"

// EX_CONFIG of sysexits.h: the systemd unit's RestartPreventExitStatus and
// the Windows service take it as "do not start again until the file is
// fixed".
constexpr int EXIT_SETTINGS_REFUSED = 78;

// Writes to `err` one line for each lookalike line of `read` (lookalike_line,
// then unkept_lookalikes_line when there were more), then the refusal of
// `read.fault`, if any (setting_fault_line). When settings_refused(read),
// also tells the service manager the first of those lines as its status and
// returns EXIT_SETTINGS_REFUSED; otherwise writes nothing and returns 0: the
// add-on goes on.
int report_settings(const SettingsReport& read, std::ostream& err);
