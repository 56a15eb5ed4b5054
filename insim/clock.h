// The program's one clock: it tells the time, and it lets time pass. The
// link keeps its limits on it and the start light pauses on it. It waits on
// no socket: how long the link may wait for bytes is the transport's to
// keep. The program runs on monotonic_clock(); a test hands in a clock of its
// own on which 70 s pass at once.
#pragma once

#include <chrono>

class Clock {
public:
    // The time on this clock, from a starting point of its own; never goes back.
    virtual std::chrono::milliseconds now() = 0;
    // Lets `duration` pass before returning: the thread blocks on the
    // machine's clock, a test's clock moves on. Never shorter than asked.
    virtual void pause(std::chrono::milliseconds duration) = 0;

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
    ~Clock() = default;
};

// The machine's steady clock; one for the whole program. A pause cut short
// by a signal goes on for the time that remains.
Clock& monotonic_clock();
