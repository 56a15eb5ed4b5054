// The link's transport on the platform's sockets, POSIX sockets or Windows
// Sockets 2.2 under _WIN32: the one piece of the program that touches a
// socket, and the program's platform split. It owns the socket it connects,
// with the socket library started for it: a second connect releases the
// first before it makes its own, and the transport's end releases it.
//
// Private to the program's entry (app/main.cpp) and the transport's own
// tests: only the targets that link insim_socket see this folder.
#pragma once

#include <cstdint>

#include "transport.h"

class SocketTransport final : public Transport {
public:
    SocketTransport() = default;
    SocketTransport(const SocketTransport&) = delete;
    SocketTransport& operator=(const SocketTransport&) = delete;
    ~SocketTransport() { close(); }

    // A blocking IPv4 TCP socket, connected on a non-blocking one within
    // `limit`. A host that is neither a name the resolver knows nor a dotted
    // address is connected to as 255.255.255.255, with the resolver's reason
    // in `report`.
    LinkFault connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit,
                      LinkReport& report) override;
    // Takes what is queued first; waits for at most `limit` only when
    // nothing is. An urgent byte during a wait is a failure.
    Received receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) override;
    // Goes on after partial sends and signals; never raises SIGPIPE.
    LinkFault send(const unsigned char* bytes, std::size_t count) override;
    // Closes the socket and cleans up the socket library; nothing when none.
    void close() override;

private:
    std::intptr_t handle = -1;  // the socket, -1 (INVALID_SOCKET) when none
};
