/*
 * Renames a full log through an intermediate name into a numbered chain, and tells the caller
 * whether a fresh log begins or the old one grows on. A rotation first clears what an earlier
 * broken-off shift left behind, then moves the log, then shifts the chain, and it goes no further
 * when one of the first two steps fails. The flag held_ lasts between calls, so that a stretch of
 * failures yields a single note.
 */
#include "log_rotation.h"

namespace {

// The file's name without its folder, as the notes name it.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string LogRotation::old_path(int n) const {
    return log_ + "." + std::to_string(n);
}

// Works from the oldest name down, .2 to .3 and then .1 to .2, so that each name is vacated before
// the next log takes it. Gaps in the numbering are skipped.
bool LogRotation::shift_into_old(LogFiles& files) {
    // .3 goes when .2 replaces it.
    for (int n = LOG_OLD_KEPT - 1; n >= 1; --n)
        if (files.exists(old_path(n)) && !files.move_replacing(old_path(n), old_path(n + 1))) return false;
    return files.move_replacing(moving_path(), old_path(1));
}

RotationResult LogRotation::rotate(LogFiles& files) {
    // A log moved by an earlier rotation whose shift broke off goes first:
    // moving the current log onto its name would lose it.
    if (files.exists(moving_path()) && !shift_into_old(files)) {
        const bool first = !held_;
        held_ = true;
        return {Rotated::held, first ? "vistrelle-service: the old logs cannot be moved on (another program holds one "
                                           "open); the log grows past " +
                                           std::to_string(limit_) + " bytes until they can"
                                     : ""};
    }
    if (!files.move_replacing(log_, moving_path())) {
        const bool first = !held_;
        held_ = true;
        return {Rotated::held, first ? "vistrelle-service: the log cannot be moved aside (another program holds "
                                       "it open); it grows past " + std::to_string(limit_) +
                                           " bytes until it can, and no old log is lost"
                                     : ""};
    }
    // Cleared once the log itself has moved, even if the shift below fails, so that a later
    // stretch of failures gets its own note.
    held_ = false;
    if (!shift_into_old(files))
        return {Rotated::moved, "vistrelle-service: the log reached " + std::to_string(limit_) +
                                    " bytes; its earlier lines are in " + base_name(moving_path()) +
                                    " until the old logs can be moved on"};
    return {Rotated::moved, "vistrelle-service: the log reached " + std::to_string(limit_) +
                                " bytes; its earlier lines are in " + base_name(old_path(1))};
}
