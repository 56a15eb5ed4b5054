// What a server's service is doing, as its wrapper sees it: linked to the
// simulator, failing, stopped by its settings, or stopped. The wrapper keeps
// it in a small file in the server's folder (STATE_FILE_NAME) that `status`
// reads, since the service manager says RUNNING while the add-on fails and
// starts again every 5 s. Plain C++, unit-tested on Linux.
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
    std::string line;    // the banner, the last line before a failure, or the refused line
};

// The state file: one "KEY VALUE" line each for state, since, starts, target
// and line.
std::string state_file_text(const ServerState& state);
// Reads what state_file_text wrote; false (and `state` untouched) for
// anything else.
bool parse_state_file(const std::string& text, ServerState& state);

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
    // The service stopped on a stop (a refused server stays refused).
    void stopped();

    ServerState state() const;

private:
    void fail(const std::string& why);
    void write();

    Clock now_;
    Writer write_;
    ServerState state_;
    std::string last_line_;
    mutable std::mutex mutex_;
};

// How the service manager has the service.
enum class ServiceRun { absent, stopped, starting, stopping, running };

// One line of `status` for the server `name`: what its service does, from
// `run` and, when the wrapper left one (`state` not null), its state file.
// `still_example`: its settings file is still the example's.
std::string status_line(const std::string& name, ServiceRun run, const ServerState* state, bool still_example);
