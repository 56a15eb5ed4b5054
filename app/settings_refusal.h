// What the add-on says about its settings file before it connects: one
// warning line for each line below the positional ones that looks like a
// mistyped setting name (the add-on then runs as it would without it), and,
// for a file that holds a value it cannot use, the refusal that ends it.
// Such a file would fail the same way at every start, so the add-on says why
// once and ends with a status that service managers are told not to restart
// on.
#pragma once

#include <ostream>

#include "settings.h"

// EX_CONFIG of sysexits.h: the systemd unit's RestartPreventExitStatus and
// the Windows service take it as "do not start again until the file is
// fixed".
constexpr int EXIT_SETTINGS_REFUSED = 78;

// Writes to `err` one line for each lookalike line of `read` (lookalike_line,
// then unkept_lookalikes_line when there were more). When `read.fault` is
// set, then writes its refusal (setting_fault_line) as one line, tells the
// service manager the same as its status, and returns EXIT_SETTINGS_REFUSED;
// otherwise returns 0: the add-on goes on.
int report_settings(const SettingsReport& read, std::ostream& err);
