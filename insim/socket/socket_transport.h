// The link's transport on the platform's sockets, POSIX sockets or Windows
// Sockets 2.2 under _WIN32: the one piece of the program that touches a
// socket, and the program's platform split. It owns the socket it connects,
// with the socket library started for it: a second connect releases the
// first before it makes its own, and the transport's end releases it.
//
// Private to the program's entry (app/main.cpp) and the transport's own
// tests: only the targets that link insim_socket see this folder.
#pragma once

#include <chrono>
#include <cstdint>

#include "transport.h"

// A wait of `duration` in the form the platform's wait takes it: whole
// seconds and the microseconds left over (0 to 999999); both 0 when
// `duration` is not positive.
struct WaitTime {
    long long seconds;
    long microseconds;
};
WaitTime wait_time(std::chrono::microseconds duration);

class SocketTransport final : public Transport {
public:
    SocketTransport() = default;
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;
    ~SocketTransport() { close(); }

    // A non-blocking IPv4 TCP socket, connected within `limit`; no later
    // call on it ever blocks, each waits only as long as it is told. A host that is neither a name the resolver knows nor a dotted
    // address is connected to as 255.255.255.255, with the resolver's reason
    // in `report`.
    LinkFault connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit,
                      LinkReport& report) override;
    // Takes what is queued first; waits for at most `limit` only when
    // nothing is. An urgent byte during a wait is a failure.
    Received receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) override;
    // Sends what the socket takes at once; when it takes nothing, waits at
    // most `limit` for it to become writable and sends what it then takes.
    // Goes on after signals; never raises SIGPIPE.
    Sent send(const unsigned char* bytes, std::size_t count, std::chrono::milliseconds limit) override;
    // Closes the socket, whatever its descriptor (0 included), and cleans up
    // the socket library; nothing when none is held.
    void close() override;

private:
    std::intptr_t handle = -1;  // the socket, -1 (INVALID_SOCKET) when none
};
