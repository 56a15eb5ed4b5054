// How the log shows the add-on's exit status, and whether the supervisor
// starts the add-on again after it.
#pragma once

#include <cstdint>
#include <string>

// The status as %ERRORLEVEL% shows it: a signed number ("0", "-1"). A
// negative one is followed by its hexadecimal form, the way Windows' own
// messages name a crash ("-1073741819 (0xC0000005)").
std::string exit_status_text(std::uint32_t code);

// The add-on's status for a settings file that holds a value it cannot use
// (EX_CONFIG, 78). The wrapper links none of the add-on's code, so the
// number is written here again; the Linux unit's RestartPreventExitStatus
// names the same.
constexpr std::uint32_t ADDON_SETTINGS_REFUSED = 78;

// After an end of the add-on on its own: start it again, or leave it ended
// and stop the service, because every start would end the same way.
enum class AfterEnd { restart, stop_service };

// What follows an end with status `code`: a stop of the service after
// ADDON_SETTINGS_REFUSED, a restart after anything else (a lost link, a
// crash, a status never seen before).
AfterEnd after_end(std::uint32_t code);

// The wrapper's log line for an end with status `code` that the supervisor
// handles as after_end says: the status, and what comes next (a start again
// in `delay_s` seconds, restart_delay.h).
std::string end_line(std::uint32_t code, long long delay_s);
