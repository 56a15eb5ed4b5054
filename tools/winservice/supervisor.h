// The restart loop: vistrelle.exe runs, and after each end it runs again,
// after the wait the core's RestartBackoff gives, until the service is
// stopped. Windows only.
#pragma once

#include <windows.h>

#include <string>

#include "log_file.h"
#include "server_state.h"
#include "win_text.h"

// How long a stop waits for the ended add-on to be gone.
constexpr DWORD KILL_WAIT_MS = 1500;

// Runs `program_folder`\vistrelle.exe in `server_folder` (where its
// orvandel.tovek is) again and again, noting each start, with the version
// and the settings file's full path, and each end in `log` and in `watch`,
// until `stop` is signalled; then ends the add-on at once and returns 0 once
// it is gone (or KILL_WAIT_MS has passed). An end that after_end says not to
// restart (a settings file the add-on cannot use) returns that end's status
// instead, for the service to stop with.
DWORD supervise(const std::wstring& program_folder, const std::wstring& server_folder, LogFile& log,
                ServerWatch& watch, HANDLE stop);
