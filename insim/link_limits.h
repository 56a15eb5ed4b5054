// The limits the link keeps, handed in when it is made: the program ships
// one set (LINK_LIMITS in app/program.h), tests may use others.
#pragma once

#include <chrono>

struct LinkLimits {
    // After this long without a byte from the simulator the link is gone,
    // even if no end of the connection ever arrived; and so it is after this
    // long in which a send could hand the simulator no byte.
    std::chrono::milliseconds silence;
    // A connection not made within this time never will be soon.
    std::chrono::milliseconds connect;
    // One wait for bytes, or for room to send, lasts at most this long, and
    // is then made again.
    std::chrono::milliseconds single_wait;
};
