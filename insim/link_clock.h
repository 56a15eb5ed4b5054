// The link's time: the present, the limits it keeps, and the two waits on
// its socket, which are where time passes. The program hands the link the
// monotonic clock and the shipped limits; tests hand in a clock of their own
// whose minutes pass in microseconds, so that every rule of time is proven
// without waiting it out.
#pragma once

#include <chrono>

#include "net.h"

struct LinkLimits {
    // After this long without a byte from the simulator the link is gone,
    // even if no end of the connection ever arrived.
    std::chrono::milliseconds silence;
    // A connection not made within this time never will be soon.
    std::chrono::milliseconds connect;
    // One wait for the socket lasts at most this long, and is then made again.
    std::chrono::milliseconds single_wait;
};

class LinkClock {
public:
    // The time on this clock, from a starting point of its own; never goes back.
    virtual std::chrono::milliseconds now() = 0;
    // Waits until `s` is readable or shows an exceptional condition, for at
    // most `limit` (0: only looks).
    virtual net::Wait wait_readable(socket_handle s, std::chrono::milliseconds limit) = 0;
    // Waits for the connect under way on `s` to end, for at most `limit`:
    // made, failed, or no_answer when the limit passed first.
    virtual net::Connect wait_connected(socket_handle s, std::chrono::milliseconds limit) = 0;

protected:
    LinkClock() = default;
    LinkClock(const LinkClock&) = default;
    LinkClock& operator=(const LinkClock&) = default;
    ~LinkClock() = default;
};

// The steady clock of the machine and the real waits of the sockets; one for
// the whole program.
LinkClock& monotonic_link_clock();
