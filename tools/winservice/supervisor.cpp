/*
 * Runs the add-on in a loop: each turn starts a process, waits for its end or for the stop, has
 * the backoff work out the delay, and sleeps that long. Output lines go through one sink to the
 * log and the watch, and the sink also notes when the link began, which decides what the backoff
 * is told.
 */
#include "supervisor.h"

#include <atomic>

#include "addon_process.h"
#include "exit_status.h"
#include "restart_delay.h"
#include "settings_gate.h"
#include "wrapper_version.h"

namespace {

const char* const WRAPPER = "vistrelle-service: ";

}  // namespace

DWORD supervise(const std::wstring& program_folder, const std::wstring& server_folder, LogFile& log,
                ServerWatch& watch, HANDLE stop) {
    const std::wstring program = program_folder + L"\\vistrelle.exe";
    const std::wstring settings = server_folder + L"\\orvandel.tovek";
    // When this run's link began (GetTickCount64), or 0 while it has none.
    std::atomic<ULONGLONG> linked_at{0};
    const AddonProcess::LineSink sink = [&log, &watch, &linked_at](const std::string& line) {
        log.write_line(line);
        watch.line(line);
        if (line.compare(0, std::string(BANNER_START).size(), BANNER_START) == 0) linked_at = GetTickCount64();
    };
    RestartBackoff backoff;
    for (;;) {
        // A new object for each run, inside the loop, so it is destroyed before the log, the watch
        // and `linked_at`, which its sink refers to.
        AddonProcess addon;
        linked_at = 0;
        // The settings are read anew for each run, so an edited host or port shows at the next
        // start. This comes before the start, as lines may reach the watch from then on.
        watch.started(settings_target(settings));
        const DWORD error = addon.start(program, server_folder, sink);
        std::int64_t delay_s = 0;
        if (error) {
            // A failed start counts as a run that never had a link.
            delay_s = backoff.run_ended(-1);
            const std::string why = "cannot start vistrelle.exe: " + error_text(error);
            log.write_line(std::string(WRAPPER) + why + "; trying again in " + std::to_string(delay_s) + " s");
            watch.not_started(why);
        } else {
            log.write_line(std::string(WRAPPER) + "vistrelle.exe started (process " + std::to_string(addon.id()) +
                           ", version " + WINDOWS_VERSION + ", settings " + ansi(settings) + ")");
            // `stop` comes first because the wait reports the lowest signalled index: if the
            // add-on ends at the same moment, the stop wins and nothing is restarted.
            HANDLE both[2] = {stop, addon.handle()};
            if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
                addon.kill();
                const bool gone = WaitForSingleObject(addon.handle(), KILL_WAIT_MS) == WAIT_OBJECT_0;
                const DWORD status = gone ? addon.collect() : 0;
                log.write_line(std::string(WRAPPER) + (gone ? "vistrelle.exe ended by the stop (status " +
                                                                  exit_status_text(status) + ")"
                                                            : "vistrelle.exe did not end within 1.5 s of the stop"));
                return 0;
            }
            const DWORD status = addon.collect();
            // One copy for both the test and the subtraction. Linked at 100000 ms and ended at
            // 190500 ms gives 90 s; a link of under a second gives 0, which differs from -1 for
            // none.
            const ULONGLONG began = linked_at;
            const std::int64_t linked_for_s =
                began ? static_cast<std::int64_t>((GetTickCount64() - began) / 1000) : -1;
            delay_s = backoff.run_ended(linked_for_s);
            log.write_line(std::string(WRAPPER) + end_line(status, delay_s));
            watch.ended(status);
            if (after_end(status) == AfterEnd::stop_service) return status;
        }
        watch.waiting(delay_s);
        // The wait is also the sleep between runs: 5 s is 5000 ms, and a stop during it returns at
        // once.
        if (WaitForSingleObject(stop, static_cast<DWORD>(delay_s * 1000)) == WAIT_OBJECT_0) return 0;
    }
}
