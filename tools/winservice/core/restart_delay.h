// How long the supervisor waits before it starts the add-on again: the n-th
// failing run in a row waits min(5 * 2^(n-1), 300) s, so that a day without
// the simulator writes a few hundred lines, not thousands. A link that
// lasted at least a minute was a working server: the count starts afresh.
#pragma once

#include <cstdint>

constexpr std::int64_t RESTART_FIRST_S = 5;
constexpr std::int64_t RESTART_LONGEST_S = 300;
// A link that lasted this long sets the count of failing runs back to 0.
constexpr std::int64_t LINK_GOOD_S = 60;

// The wait after the n-th failing run in a row (n >= 1; 0 counts as 1).
std::int64_t restart_delay_s(unsigned failing_runs);

class RestartBackoff {
public:
    // A run ended. `linked_for_s`: how long its link lasted, or a negative
    // number when it never linked. Returns the wait before the next start.
    std::int64_t run_ended(std::int64_t linked_for_s);
    // Failing runs in a row so far.
    unsigned failing_runs() const { return failing_runs_; }

private:
    unsigned failing_runs_ = 0;
};
