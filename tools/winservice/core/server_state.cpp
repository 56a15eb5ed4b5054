/*
 * Follows one service's run in ServerWatch and turns the outcome into text, as a state file and as
 * a line of status. The methods of ServerWatch work under one mutex, and a change of the state is
 * followed by handing the whole file's text to the writer. During a run last_line_ and cause_
 * collect what the add-on printed, and ended picks its reason from them. parse_state_file reads
 * the text back, and status_line looks at the service manager's answer first and uses the recorded
 * state to fill in the details.
 */
#include "server_state.h"

#include <sstream>

#include "clock_text.h"
#include "exit_status.h"

namespace {

// These words are part of the file format: kind_of compares against them when reading, so changing
// one makes files already written unreadable.
const char* kind_word(ServerKind kind) {
    switch (kind) {
    case ServerKind::starting: return "starting";
    case ServerKind::linked: return "linked";
    case ServerKind::failing: return "failing";
    case ServerKind::refused: return "refused";
    case ServerKind::stopped: return "stopped";
    }
    return "";
}

bool kind_of(const std::string& word, ServerKind& kind) {
    for (ServerKind k : {ServerKind::starting, ServerKind::linked, ServerKind::failing, ServerKind::refused,
                         ServerKind::stopped}) {
        if (word == kind_word(k)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// The simulator's version out of the banner: "0.7F" of
// "*Connected to LFS version: 0.7F, InSim created with the version: 6".
std::string simulator_version(const std::string& banner) {
    const std::string start = BANNER_START;
    if (banner.compare(0, start.size(), start) != 0) return "";
    const std::size_t end = banner.find(',', start.size());
    return banner.substr(start.size(), end == std::string::npos ? std::string::npos : end - start.size());
}

}  // namespace

// An empty value still leaves its key and the blank after it, which parse_state_file needs, as it
// refuses a line without a blank. Values go in unescaped, so the format relies on none of them
// holding a line break.
std::string state_file_text(const ServerState& state) {
    return std::string("state ") + kind_word(state.kind) + "\r\nsince " + state.since + "\r\nstarts " +
           std::to_string(state.starts) + "\r\ntarget " + state.target + "\r\nline " + state.line + "\r\nnext " +
           state.next + "\r\nnote " + state.note + "\r\n";
}

bool parse_state_file(const std::string& text, ServerState& state) {
    // Filled here and copied out only at the end, which leaves the caller's state alone on
    // failure. When an older file lacks next and note, they stay empty.
    ServerState read;
    std::istringstream in(text);
    std::string entry;
    // The keys in the order written; the first five are in every wrapper's
    // file, the others only in newer ones.
    const char* const keys[] = {"state", "since", "starts", "target", "line", "next", "note"};
    constexpr int REQUIRED = 5;
    // Indexed like keys. The switch, the bound 7 and REQUIRED all depend on that order, so a new
    // optional key goes at the end, with the array size, the bound and the switch adjusted.
    bool seen[7] = {};
    while (std::getline(in, entry)) {
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        // Only the first blank splits the line, so "since 2025-03-01 11:00:00" keeps the blank
        // inside its value.
        const std::size_t blank = entry.find(' ');
        if (blank == std::string::npos || blank == 0) return false;
        const std::string key = entry.substr(0, blank);
        const std::string value = entry.substr(blank + 1);
        int k = 0;
        while (k < 7 && key != keys[k]) ++k;
        // A newer wrapper's key.
        if (k == 7) continue;
        if (seen[k]) return false;
        seen[k] = true;
        switch (k) {
        case 0:
            if (!kind_of(value, read.kind)) return false;
            break;
        case 1: read.since = value; break;
        case 2:
            // Nine digits give at most 999999999, which fits a 32-bit unsigned, and the test for
            // digits keeps stoul from throwing.
            if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            read.starts = static_cast<unsigned>(std::stoul(value));
            break;
        case 3: read.target = value; break;
        case 4: read.line = value; break;
        case 5: read.next = value; break;
        default: read.note = value; break;
        }
    }
    for (int k = 0; k < REQUIRED; ++k)
        if (!seen[k]) return false;
    state = read;
    return true;
}

bool says_why(const std::string& line) {
    // What the add-on prints after the line that says why, or instead of it.
    static const char* const only_that[] = {
        "*Failed to connect to Live For Speed",
        "*Failed to receive Live For Speed packages",
        "(CInSim)Critical: Cannot connect",
    };
    if (line.empty()) return false;
    // Whole lines are compared, so a line that starts with the same words but goes on to give a
    // reason still counts.
    for (const char* bare : only_that)
        if (line == bare) return false;
    return true;
}

ServerWatch::ServerWatch(Clock now, Writer writer) : now_(std::move(now)), write_(std::move(writer)) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.since = now_();
    write();
}

// Forgets what the previous run printed, so that ended cannot blame an old line. The kind, since
// and line stay as they are: a restart within a failing stretch still reads as failing, from its
// first failure, until the banner arrives.
void ServerWatch::started(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++state_.starts;
    state_.target = target;
    state_.next.clear();
    state_.note.clear();
    last_line_.clear();
    cause_.clear();
    write();
}

void ServerWatch::line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The add-on prints empty lines around its banner: they say nothing.
    if (text.empty()) return;
    last_line_ = text;
    // A later telling line replaces an earlier one, while a bare closing line leaves cause_ as it
    // was. The banner is left out, since it reports success.
    if (says_why(text) && text.compare(0, std::string(BANNER_START).size(), BANNER_START) != 0) cause_ = text;
    if (text.compare(0, std::string(BANNER_START).size(), BANNER_START) != 0) return;
    state_.kind = ServerKind::linked;
    state_.since = now_();
    state_.line = text;
    write();
}

void ServerWatch::ended(std::uint32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The best source comes first: the last line that says why, then whatever was printed last,
    // and the exit status only for a run that printed nothing but empty lines.
    const std::string why = !cause_.empty() ? cause_ : !last_line_.empty() ? last_line_ : "vistrelle.exe ended with status " + exit_status_text(status);
    if (after_end(status) == AfterEnd::stop_service) {
        state_.kind = ServerKind::refused;
        state_.since = now_();
        state_.line = why;
        write();
        return;
    }
    fail(why);
}

void ServerWatch::not_started(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    fail(why);
}

void ServerWatch::waiting(long long delay_s) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t now = 0;
    if (!seconds_of(now_(), now)) return;
    // Kept as a point in time and not as a delay, so that status can work out what is left
    // whenever it reads the file.
    state_.next = clock_text_of(now + delay_s);
    write();
}

void ServerWatch::stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the refused settings line on record, which status_line shows once the service has
    // stopped; setting the kind to stopped here would hide that reason.
    if (state_.kind == ServerKind::refused) return;
    state_.kind = ServerKind::stopped;
    state_.next.clear();
    state_.since = now_();
    write();
}

ServerState ServerWatch::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void ServerWatch::fail(const std::string& why) {
    // Failing since the first failure after the last link.
    if (state_.kind != ServerKind::failing) {
        state_.kind = ServerKind::failing;
        state_.since = now_();
        // From here started adds one for each restart: after the first failure, two restarts make
        // status_line say "2 times".
        state_.starts = 0;
    }
    state_.line = why;
    write();
}

// Runs with mutex_ held, so the texts reach the writer in the order of the changes. The writer
// must not call back into this object, because std::mutex cannot be locked twice by one thread.
void ServerWatch::write() {
    write_(state_file_text(state_));
}

namespace {

// "for 3 min 20 s (since 2025-03-01 11:00:00)", or only the since part when
// either time cannot be read.
std::string how_long(const std::string& since, const std::string& now) {
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (!seconds_of(since, from) || !seconds_of(now, to)) return "since " + since;
    return "for " + span_text(to - from) + " (since " + since + ")";
}

std::string next_start(const std::string& next, const std::string& now) {
    std::int64_t at = 0;
    std::int64_t from = 0;
    if (next.empty()) return "";
    if (!seconds_of(next, at) || !seconds_of(now, from)) return ", next start " + next;
    // A start that is due or overdue ends here, so span_text below gets a positive span.
    if (at <= from) return ", next start now";
    return ", next start " + next + " (in " + span_text(at - from) + ")";
}

}  // namespace

std::string status_line(const std::string& name, ServiceRun run, const ServerState* state, bool still_example,
                        const std::string& now) {
    const std::string head = name + ": ";
    switch (run) {
    case ServiceRun::absent:
        return head + "no service vistrelle-" + name + " (the folder is kept; vistrelle-service add " + name +
               " registers it again)";
    case ServiceRun::starting: return head + "starting";
    case ServiceRun::stopping: return head + "stopping";
    case ServiceRun::stopped:
        // The reasons are ranked: the upgrade's note hides a refusal, and a refusal hides the
        // unedited example. The note stays until started clears it.
        if (state && !state->note.empty()) return head + "stopped: the upgrade did not start it: " + state->note;
        if (state && state->kind == ServerKind::refused)
            return head + "stopped by its settings since " + state->since + ": \"" + state->line + "\"";
        if (still_example)
            return head + "not started: its orvandel.tovek is still the example; edit it, then: vistrelle-service "
                          "start " + name;
        if (state && state->kind == ServerKind::stopped) return head + "stopped since " + state->since;
        return head + "stopped";
    case ServiceRun::running:
        break;
    }
    if (!state) return head + "running, nothing recorded yet";
    switch (state->kind) {
    case ServerKind::linked: {
        const std::string version = simulator_version(state->line);
        return head + "linked to " + state->target + (version.empty() ? "" : " (LFS " + version + ")") + " since " +
               state->since;
    }
    case ServerKind::failing:
        return head + "failing " + how_long(state->since, now) + ", " +
               "started again " +
               (state->starts == 1 ? std::string("once") : std::to_string(state->starts) + " times") +
               next_start(state->next, now) + "; why: \"" + state->line + "\"";
    // Under a running service, a record that says refused or stopped is reported as starting, with
    // the time and target it holds.
    case ServerKind::refused:
    case ServerKind::stopped:
    case ServerKind::starting:
        break;
    }
    return head + "starting since " + state->since + (state->target.empty() ? "" : ", for " + state->target);
}
