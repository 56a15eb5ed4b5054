// How long the simulator has sent nothing, on the link's clock, so that a
// link that goes dark without ever being closed is noticed.
#pragma once

#include <chrono>

#include "link_clock.h"

class SilenceClock {
public:
    SilenceClock(LinkClock& clock, std::chrono::milliseconds limit) : clock_(clock), limit_(limit) {}

    // Bytes arrived, or the link was just made: the silence starts again now.
    // Bytes that waited in the socket while the add-on was busy count from
    // the moment they are read.
    void heard() { last_heard_ = clock_.now(); }

    // What is left of the limit since the last byte, never below zero.
    std::chrono::milliseconds left() const {
        const std::chrono::milliseconds silent = clock_.now() - last_heard_;
        return silent < limit_ ? limit_ - silent : std::chrono::milliseconds::zero();
    }

    std::chrono::milliseconds limit() const { return limit_; }

private:
    LinkClock& clock_;
    std::chrono::milliseconds limit_;
    std::chrono::milliseconds last_heard_{0};
};
