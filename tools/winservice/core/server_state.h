// What a server's service is doing, as its wrapper sees it: linked to the
// simulator, failing, stopped by its settings, or stopped. The wrapper keeps
// it in a small file in the server's folder (STATE_FILE_NAME) that `status`
// reads, since the service manager says RUNNING while the add-on fails and
// is started again and again. Plain C++, unit-tested on Linux.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

constexpr const char* STATE_FILE_NAME = "vistrelle.state";

enum class ServerKind { starting, linked, failing, refused, stopped };

struct ServerState {
    ServerKind kind = ServerKind::starting;
    std::string since;   // local time "YYYY-MM-DD hh:mm:ss" the kind began
    unsigned starts = 0;  // starts of the add-on: since the service's, or, failing, since the failing began
    std::string target;  // "HOST:PORT" of the settings of the last start
    std::string line;    // the banner, the line that says why it failed, or the refused line
    std::string next;    // failing: the local time of the next start; else ""
    std::string note;    // why the last upgrade did not start it; "" when it did, or none came
};

// The state file: one "KEY VALUE" line each for state, since, starts,
// target, line, next and note.
std::string state_file_text(const ServerState& state);
// Reads what state_file_text wrote, and the files of older wrappers (no
// next, no note) and of newer ones (keys it does not know are passed over);
// false (and `state` untouched) for a file cut short, a key twice, a line
// with no key, or a value it cannot read.
bool parse_state_file(const std::string& text, ServerState& state);

// Whether the add-on's `line` says why it failed, rather than only that it
// did ("*Failed to connect to Live For Speed"): the line naming the address,
// the port and the reason, a refused settings line, a missing file.
bool says_why(const std::string& line);

// The add-on's line once it is linked: its banner's version line.
constexpr const char* BANNER_START = "*Connected to LFS version: ";

// Follows one service's run and hands the state file's text to `write`
// after every change of state. Safe from several threads: the add-on's lines
// come from the thread that reads its output.
class ServerWatch {
public:
    using Clock = std::function<std::string()>;
    using Writer = std::function<void(const std::string&)>;
    // `now` gives the local time as ServerState::since holds it. The watch
    // begins as starting, since now, and writes it.
    ServerWatch(Clock now, Writer write);

    // The add-on started with the settings that name `target`.
    void started(const std::string& target);
    // A line the add-on printed; its banner means linked.
    void line(const std::string& text);
    // The add-on ended on its own with `status`: 78 (its settings refused)
    // stops the service, anything else is a failure it is started again after.
    void ended(std::uint32_t status);
    // The add-on could not be started at all, for `why`.
    void not_started(const std::string& why);
    // After a failure: the next start comes in `delay_s` seconds.
    void waiting(long long delay_s);
    // The service stopped on a stop (a refused server stays refused).
    void stopped();

    ServerState state() const;

private:
    void fail(const std::string& why);
    void write();

    Clock now_;
    Writer write_;
    ServerState state_;
    std::string last_line_;  // the last line of this run
    std::string cause_;      // the last line of this run that says_why
    mutable std::mutex mutex_;
};

// How the service manager has the service.
enum class ServiceRun { absent, stopped, starting, stopping, running };

// One line of `status` for the server `name`: what its service does, from
// `run` and, when the wrapper left one (`state` not null), its state file.
// `still_example`: its settings file is still the example's. `now`: the
// local time, as ServerState::since holds it.
std::string status_line(const std::string& name, ServiceRun run, const ServerState* state, bool still_example,
                        const std::string& now);
