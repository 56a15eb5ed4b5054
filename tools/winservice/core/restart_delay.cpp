#include "restart_delay.h"

std::int64_t restart_delay_s(unsigned failing_runs) {
    std::int64_t delay = RESTART_FIRST_S;
    for (unsigned n = 1; n < failing_runs && delay < RESTART_LONGEST_S; ++n) delay *= 2;
    return delay < RESTART_LONGEST_S ? delay : RESTART_LONGEST_S;
}

std::int64_t RestartBackoff::run_ended(std::int64_t linked_for_s) {
    if (linked_for_s >= LINK_GOOD_S) failing_runs_ = 0;
    // Counted up to where the delay no longer grows, so that it never wraps.
    if (failing_runs_ < 64) ++failing_runs_;
    return restart_delay_s(failing_runs_);
}
