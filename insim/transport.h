// What the link needs of a connection, and nothing more: connect within a
// limit, receive what comes within a limit, send, close. The program's is
// SocketTransport (socket_transport.h), the one place that touches a
// socket; a test hands the link one of its own, in memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// How a connect ended, with what the link's console lines need to say so.
struct ConnectOutcome {
    enum class Result : std::uint8_t {
        made,
        no_socket_library,  // the platform's socket library did not start
        no_socket,          // no socket could be made
        failed,             // refused, or any other error the system reported
        no_answer,          // not made within the limit
    };
    Result result = Result::failed;
    // The host was neither a name the resolver knows nor a dotted address:
    // the connect went to 255.255.255.255, and `why` holds the resolver's
    // reason.
    bool unresolved = false;
    char why[128] = {};
    unsigned char address[4] = {};  // the address connected to, first number first
};

// The end of one wait for bytes.
struct ReceiveOutcome {
    enum class Result : std::uint8_t {
        bytes,      // `count` bytes were written
        timed_out,  // nothing came within the limit
        closed,     // the peer ended the stream
        failed,     // an error of the wait or the receive, or an urgent byte
    };
    Result result = Result::failed;
    std::size_t count = 0;
};

class Transport {
public:
    // Drops a connection held before, then connects to `host` (a name or a
    // dotted IPv4 address) at `port`, for at most `limit`.
    virtual ConnectOutcome connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit) = 0;
    // Receives at most `room` bytes into `into`, waiting at most `limit` for
    // them to come (0: only looks at what has come already).
    virtual ReceiveOutcome receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) = 0;
    // Sends all `count` bytes: true when they went out whole.
    virtual bool send(const unsigned char* bytes, std::size_t count) = 0;
    // Releases the connection; nothing when none is held.
    virtual void close() = 0;

protected:
    Transport() = default;
    Transport(const Transport&) = default;
    Transport& operator=(const Transport&) = default;
    ~Transport() = default;
};
