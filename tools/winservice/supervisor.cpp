/*
 * Keeps one add-on process running until a stop is signalled or its exit status rules out a
 * restart. Each round of supervise() starts a fresh AddonProcess and waits for the stop and the
 * process together. An end on its own is collected and logged, and after_end then chooses between
 * returning and pausing for the next round; a failed start takes the same pause.
 */
#include "supervisor.h"

#include "addon_process.h"
#include "exit_status.h"

namespace {

const char* const WRAPPER = "vistrelle-service: ";

// The system's text for a Windows error, on one line.
std::string error_text(DWORD error) {
    // The system allocates this buffer and stores its address here, hence the cast below and the
    // LocalFree.
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring why = n ? std::wstring(text, n) : L"";
    if (text) LocalFree(text);
    while (!why.empty() && (why.back() == L'\r' || why.back() == L'\n' || why.back() == L' ')) why.pop_back();
    return "error " + std::to_string(error) + (why.empty() ? "" : " (" + ansi(why) + ")");
}

}  // namespace

std::string ansi(const std::wstring& text) {
    if (text.empty()) return "";
    // The first call only measures. As the length is passed explicitly, no terminating null is
    // counted and the result fits exactly.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

DWORD supervise(const std::wstring& folder, LogFile& log, HANDLE stop) {
    const std::wstring program = folder + L"\\vistrelle.exe";
    for (;;) {
        // Made anew in each round, so its destructor clears up the previous run before the next
        // start.
        AddonProcess addon;
        const DWORD error = addon.start(program, folder, log);
        if (error) {
            log.write_line(std::string(WRAPPER) + "cannot start vistrelle.exe: " + error_text(error) +
                           "; trying again in 5 s");
        } else {
            log.write_line(std::string(WRAPPER) + "vistrelle.exe started (process " + std::to_string(addon.id()) +
                           ")");
            // The stop comes first because the wait reports the lowest signalled index: if both
            // are signalled, the stop wins and nothing is restarted.
            HANDLE both[2] = {stop, addon.handle()};
            if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) {
                addon.kill();
                // kill() does not wait, and collect() needs an ended program, so the status is
                // read only if this wait succeeds.
                const bool gone = WaitForSingleObject(addon.handle(), KILL_WAIT_MS) == WAIT_OBJECT_0;
                const DWORD status = gone ? addon.collect() : 0;
                log.write_line(std::string(WRAPPER) + (gone ? "vistrelle.exe ended by the stop (status " +
                                                                  exit_status_text(status) + ")"
                                                            : "vistrelle.exe did not end within 1.5 s of the stop"));
                return 0;
            }
            const DWORD status = addon.collect();
            log.write_line(std::string(WRAPPER) + end_line(status));
            if (after_end(status) == AfterEnd::stop_service) return status;
        }
        // Waiting on the event instead of sleeping lets a stop cut the pause short.
        if (WaitForSingleObject(stop, RESTART_PAUSE_MS) == WAIT_OBJECT_0) return 0;
    }
}
