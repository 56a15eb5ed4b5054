// Moving vistrelle.log aside once it is full, without ever losing a log.
// The current log moves first, to a name of its own (LOG_MOVING_SUFFIX);
// only once that worked do .2 -> .3, .1 -> .2 and that name -> .1 follow, so
// that a log held open by another program (a tail, a log shipper, a virus
// scan) costs no old log: it keeps growing until it can be moved, with one
// note for each stretch in which the move fails. A move of the older logs
// that fails leaves the moved log under its own name, and the next rotation
// finishes that first.
#pragma once

#include <string>

// Old logs kept: vistrelle.log.1 (the newest) to vistrelle.log.3.
constexpr int LOG_OLD_KEPT = 3;
constexpr const char* LOG_MOVING_SUFFIX = ".moving";

// The files of the log, by the names rotation gives them (the log's own path
// with ".1", ".moving", ...). The wrapper's is Windows' MoveFileEx and
// DeleteFile; the tests' a folder in memory whose files can be held open.
class LogFiles {
public:
    virtual ~LogFiles() = default;
    virtual bool exists(const std::string& path) = 0;
    // Moves `from` to `to`, replacing `to`; false when it could not.
    virtual bool move_replacing(const std::string& from, const std::string& to) = 0;
};

enum class Rotated {
    moved,       // the log is vistrelle.log.1 now: a fresh one begins
    held,        // the log could not be moved: it goes on growing
};

struct RotationResult {
    Rotated outcome;
    // A line for the log, or "": the note that the earlier lines are in .1,
    // or, once per stretch of failed moves, that the log grows on.
    std::string note;
};

class LogRotation {
public:
    // `log` is the log's path; `limit` its size limit in bytes, for the notes.
    LogRotation(std::string log, unsigned long long limit) : log_(std::move(log)), limit_(limit) {}

    // Moves the full log aside over `files`. The caller has closed its own
    // handle of the log, and opens it again after (a fresh file on moved).
    RotationResult rotate(LogFiles& files);

    // The log was past its limit already when this run of the wrapper
    // opened it: only a move that failed lets it grow so, and that run wrote
    // the stretch's note. A failed move now adds no second one.
    void resume_stretch() { held_ = true; }

    std::string old_path(int n) const;
    std::string moving_path() const { return log_ + LOG_MOVING_SUFFIX; }

private:
    // The moved log into .1, the older ones one further; false when a move
    // failed (the moved log then keeps its own name until the next time).
    bool shift_into_old(LogFiles& files);

    std::string log_;
    unsigned long long limit_;
    bool held_ = false;  // in a stretch of failed moves
};
