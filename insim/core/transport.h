// What the link needs of a connection, and nothing more: connect within a
// limit, receive what comes within a limit, send what fits within a limit,
// close. No call waits longer than the limit it is handed. Each failure is a
// LinkFault. The program's is SocketTransport (insim/socket), the one place
// that touches a socket; a test hands the link one in memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link_report.h"

// The end of one wait for bytes: `count` bytes written, 0 when nothing came
// within the limit; or the fault (closed, reset, receive_failed) and no bytes.
struct Received {
    std::size_t count;
    LinkFault fault;
};

// The end of one send: the first `count` bytes went out, 0 when none could
// within the limit; or send_failed and no bytes.
struct Sent {
    std::size_t count;
    LinkFault fault;
};

class Transport {
public:
    // Drops a connection held before, then connects to `host` (a name or a
    // dotted IPv4 address) at `port` within `limit`: none when made, else
    // the fault. Writes into `report` what its lines name: the address and
    // port tried, the system's reason, a host that did not resolve.
    virtual LinkFault connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit,
                              LinkReport& report) = 0;
    // Receives at most `room` bytes into `into`, waiting at most `limit` for
    // them to come (0: only looks at what has come already).
    virtual Received receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) = 0;
    // Sends what it can of `count` bytes (at least 1), waiting at most
    // `limit` for room only when none is free (0: only what fits now). The
    // caller sends the rest from where it stopped.
    virtual Sent send(const unsigned char* bytes, std::size_t count, std::chrono::milliseconds limit) = 0;
    // Releases the connection; nothing when none is held.
    virtual void close() = 0;

protected:
    Transport() = default;
    Transport(const Transport&) = default;
    Transport& operator=(const Transport&) = default;
    ~Transport() = default;
};
