// Ending the add-on over a settings file that holds a value it cannot use.
// Such a file would fail the same way at every start, so the add-on says
// why once and ends with a status that service managers are told not to
// restart on.
#pragma once

#include <ostream>

#include "settings.h"

// EX_CONFIG of sysexits.h: the systemd unit's RestartPreventExitStatus and
// the Windows service take it as "do not start again until the file is
// fixed".
constexpr int EXIT_SETTINGS_REFUSED = 78;

// Writes the refusal of `read` (see setting_fault_line) as one line to
// `err`, tells the service manager the same as its status, and returns
// EXIT_SETTINGS_REFUSED. Call only when `read.fault` is set.
int refuse_settings(const SettingsReport& read, std::ostream& err);
