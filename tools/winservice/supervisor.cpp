#include "supervisor.h"

#include "addon_process.h"
#include "exit_status.h"
#include "settings_gate.h"
#include "wrapper_version.h"

namespace {

const char* const WRAPPER = "vistrelle-service: ";

}  // namespace

DWORD supervise(const std::wstring& program_folder, const std::wstring& server_folder, LogFile& log,
                ServerWatch& watch, HANDLE stop) {
    const std::wstring program = program_folder + L"\\vistrelle.exe";
    const std::wstring settings = server_folder + L"\\orvandel.tovek";
    const AddonProcess::LineSink sink = [&log, &watch](const std::string& line) {
        log.write_line(line);
        watch.line(line);
    };
    for (;;) {
        AddonProcess addon;
        watch.started(settings_target(settings));
        const DWORD error = addon.start(program, server_folder, sink);
        if (error) {
            const std::string why = "cannot start vistrelle.exe: " + error_text(error);
            log.write_line(std::string(WRAPPER) + why + "; trying again in 5 s");
            watch.not_started(why);
        } else {
            log.write_line(std::string(WRAPPER) + "vistrelle.exe started (process " + std::to_string(addon.id()) +
                           ", version " + WINDOWS_VERSION + ", settings " + ansi(settings) + ")");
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
            log.write_line(std::string(WRAPPER) + end_line(status));
            watch.ended(status);
            if (after_end(status) == AfterEnd::stop_service) return status;
        }
        if (WaitForSingleObject(stop, RESTART_PAUSE_MS) == WAIT_OBJECT_0) return 0;
    }
}
