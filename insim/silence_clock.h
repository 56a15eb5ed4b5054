// How long the simulator has sent nothing, on the monotonic clock, so that
// a link that goes dark without ever being closed is noticed.
#pragma once

#include <chrono>

class SilenceClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit SilenceClock(Clock::duration limit) : limit_(limit) {}

    // Bytes arrived, or the link was just made: the silence starts again now.
    // Bytes that waited in the socket while the add-on was busy count from
    // the moment they are read.
    void heard() { last_heard_ = Clock::now(); }

    // What is left of the limit since the last byte, never below zero.
    Clock::duration left() const {
        const Clock::duration silent = Clock::now() - last_heard_;
        return silent < limit_ ? limit_ - silent : Clock::duration::zero();
    }

    Clock::duration limit() const { return limit_; }

private:
    Clock::duration limit_;
    Clock::time_point last_heard_ = Clock::now();
};
