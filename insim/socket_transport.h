// The link's transport on the platform's sockets: the one piece of the link
// that touches a socket. It owns the socket it connects: a second connect
// drops the first, and the transport's end releases it.
#pragma once

#include "net.h"
#include "transport.h"

// One socket and the socket library started for it, released together.
// Move-only: exactly one handle owns a socket.
class Socket {
public:
    Socket() = default;
    // Takes `s`, made after the socket library was started for it.
    explicit Socket(socket_handle s) : handle(s) {}
    Socket(Socket&& other) noexcept : handle(other.handle) { other.handle = NO_SOCKET; }
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            reset();
            handle = other.handle;
            other.handle = NO_SOCKET;
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { reset(); }

    // Closes the socket and cleans up the socket library; nothing when empty.
    void reset();
    socket_handle get() const { return handle; }
    explicit operator bool() const { return handle != NO_SOCKET; }

private:
    socket_handle handle = NO_SOCKET;
};

class SocketTransport final : public Transport {
public:
    SocketTransport() = default;
    SocketTransport(SocketTransport&&) = default;
    SocketTransport& operator=(SocketTransport&&) = default;
    ~SocketTransport() = default;

    ConnectOutcome connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit) override;
    ReceiveOutcome receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) override;
    bool send(const unsigned char* bytes, std::size_t count) override;
    void close() override { socket.reset(); }

    // True while a socket is held.
    bool holds_socket() const { return static_cast<bool>(socket); }

private:
    Socket socket;
};
