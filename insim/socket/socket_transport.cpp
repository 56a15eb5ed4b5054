#ifdef _WIN32
// inet_addr gives 255.255.255.255 for bad text, the address a host that is
// neither a name nor a dotted address must get. MSVC marks it deprecated,
// which /WX would turn into an error.
#ifndef _WINSOCK_DEPRECATED_NO_WARNINGS
#define _WINSOCK_DEPRECATED_NO_WARNINGS
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#endif
#include "socket_transport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace {

using ms = std::chrono::milliseconds;

#ifdef _WIN32
using socket_handle = SOCKET;
constexpr socket_handle NO_SOCKET = INVALID_SOCKET;
constexpr int REFUSED = WSAECONNREFUSED;
int last_error() { return WSAGetLastError(); }
bool interrupted() { return WSAGetLastError() == WSAEINTR; }
bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool connection_reset() { return WSAGetLastError() == WSAECONNRESET; }
// A connect on a non-blocking socket that goes on in the background.
bool connect_under_way() { return WSAGetLastError() == WSAEWOULDBLOCK || interrupted(); }
bool set_non_blocking(socket_handle s) {
    u_long non_blocking = 1;
    return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}
bool startup() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
void cleanup() { WSACleanup(); }
void close_socket(socket_handle s) { closesocket(s); }
// The system's words for an error of the socket library, without the full stop.
void describe(int code, char* text, std::size_t size) {
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(code), 0, text, static_cast<DWORD>(size), nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' || text[n - 1] == ' ')) --n;
    if (n == 0) std::snprintf(text, size, "error %d", code);
    else text[n] = '\0';
}
// The resolver's reason for a failed lookup, by number.
void lookup_error(int code, char* why, std::size_t why_size) { std::snprintf(why, why_size, "error %d", code); }
#else
using socket_handle = int;
constexpr socket_handle NO_SOCKET = -1;
constexpr int REFUSED = ECONNREFUSED;
int last_error() { return errno; }
bool interrupted() { return errno == EINTR; }
bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool connection_reset() { return errno == ECONNRESET; }
bool connect_under_way() { return errno == EINPROGRESS || interrupted(); }
bool set_non_blocking(socket_handle s) {
    const int flags = fcntl(s, F_GETFL);
    if (flags < 0) return false;
    return fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
bool startup() { return true; }
void cleanup() {}
void close_socket(socket_handle s) { ::close(s); }
void describe(int code, char* text, std::size_t size) { std::snprintf(text, size, "%s", std::strerror(code)); }
void lookup_error(int code, char* why, std::size_t why_size) {
    std::snprintf(why, why_size, "%s", code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code));
}
#endif

// MSG_NOSIGNAL keeps a send to a vanished peer from killing the process.
#if defined(MSG_NOSIGNAL)
constexpr int SEND_FLAGS = MSG_NOSIGNAL;
#else
constexpr int SEND_FLAGS = 0;
#endif

socket_handle socket_of(std::intptr_t handle) { return static_cast<socket_handle>(handle); }

// An IPv4 TCP stream socket, or NO_SOCKET.
socket_handle open_tcp() {
    socket_handle s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#if !defined(_WIN32) && !defined(MSG_NOSIGNAL) && defined(SO_NOSIGPIPE)
    if (s != NO_SOCKET) {
        int one = 1;
        setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
    }
#endif
    return s;
}

// 0 and the first IPv4 address of `host`, or the resolver's error code.
int resolve(const char* host, in_addr& out) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int code = getaddrinfo(host, nullptr, &hints, &found);
    if (code != 0) return code;
    int result = EAI_NONAME;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
            out = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
            result = 0;
            break;
        }
    }
    freeaddrinfo(found);
    return result;
}

// The address of `host`: a name the resolver knows, or else a dotted
// address. False for a text that is neither; `out` is then 255.255.255.255,
// and `why` holds the resolver's reason.
bool address_of(const char* host, in_addr& out, char* why, std::size_t why_size) {
    const int code = resolve(host, out);
    if (code == 0) return true;
    out.s_addr = inet_addr(host);
    // The dotted reading gives 255.255.255.255 both for bad text and for that
    // very address written out.
    if (out.s_addr != INADDR_NONE || std::strcmp(host, "255.255.255.255") == 0) return true;
    lookup_error(code, why, why_size);
    return false;
}

// `d` as a wait's time-out, zero when `d` is negative.
timeval as_timeval(std::chrono::microseconds d) {
    const WaitTime w = wait_time(d);
    timeval t{};
    t.tv_sec = static_cast<decltype(t.tv_sec)>(w.seconds);
    t.tv_usec = static_cast<decltype(t.tv_usec)>(w.microseconds);
    return t;
}

LinkFault refused_or_failed(int error) {
    return error == REFUSED ? LinkFault::connect_refused : LinkFault::connect_failed;
}

// A blocking connect would wait for all of the system's own retries, over
// two minutes when nothing answers: the link waits for its end instead, for
// at most `limit`. The connection is being made in the background, also
// after a signal cut the call short: it is waited for, never made again.
LinkFault wait_connected(socket_handle s, ms limit, int& error) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        FD_ZERO(&failed);
        FD_SET(s, &failed);
        timeval left = as_timeval(std::chrono::duration_cast<std::chrono::microseconds>(
            until - std::chrono::steady_clock::now()));
        const int ready = ::select(static_cast<int>(s) + 1, nullptr, &writable, &failed, &left);
        if (ready < 0) {
            if (interrupted()) continue;
            error = last_error();
            return LinkFault::connect_failed;
        }
        if (ready == 0) return LinkFault::no_answer;
        // Windows Sockets report a failed connect in the exception set, POSIX
        // sockets as writable with the error pending.
        socklen_t len = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0) error = last_error();
        return error != 0 || FD_ISSET(s, &failed) ? refused_or_failed(error) : LinkFault::none;
    }
}

// Makes `s` non-blocking for good and connects it to `address`:`port`
// within `limit`. Every receive and send after it returns at once; the
// waits are the link's own, each with its limit.
LinkFault connect_within(socket_handle s, const in_addr& address, std::uint16_t port, ms limit, int& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = address;
    if (!set_non_blocking(s)) {
        error = last_error();
        return LinkFault::connect_failed;
    }
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return LinkFault::none;
    error = last_error();
    return connect_under_way() ? wait_connected(s, limit, error) : refused_or_failed(error);
}

// Waits until `s` is readable (1) or shows an exceptional condition (-1), for
// at most `limit` (0); a wait cut short by a signal starts again, with the
// whole limit. -1 on error.
int wait_readable(socket_handle s, const timeval& limit) {
    fd_set read_set;
    fd_set except_set;
    for (;;) {
        FD_ZERO(&read_set);
        FD_SET(s, &read_set);
        FD_ZERO(&except_set);
        FD_SET(s, &except_set);
        timeval left = limit;  // select may change it; every wait gets the full limit
        const int ready = ::select(static_cast<int>(s) + 1, &read_set, nullptr, &except_set, &left);
        if (ready < 0 && interrupted()) continue;
        if (ready <= 0) return ready;
        return FD_ISSET(s, &read_set) ? 1 : -1;
    }
}

// Waits until `s` can take bytes (1), for at most `limit` (0); a wait cut
// short by a signal starts again, with the whole limit. -1 on error.
int wait_writable(socket_handle s, const timeval& limit) {
    fd_set write_set;
    for (;;) {
        FD_ZERO(&write_set);
        FD_SET(s, &write_set);
        timeval left = limit;  // select may change it
        const int ready = ::select(static_cast<int>(s) + 1, nullptr, &write_set, nullptr, &left);
        if (ready < 0 && interrupted()) continue;
        return ready;
    }
}

constexpr long NOTHING_QUEUED = -3;
constexpr long RESET = -2;
// Receives up to `len` bytes of what is queued, never waiting (the socket
// is non-blocking): the count, 0 when the peer closed, NOTHING_QUEUED when
// nothing is, RESET when the connection was reset, -1 on any other error;
// made again when a signal interrupts the call. The first look of a receive
// says so with MSG_DONTWAIT where the platform has it.
long receive_bytes(socket_handle s, unsigned char* buf, std::size_t len, bool first_look) {
#if defined(MSG_DONTWAIT)
    const int flags = first_look ? MSG_DONTWAIT : 0;
#else
    static_cast<void>(first_look);
    const int flags = 0;
#endif
    for (;;) {
        const long got = static_cast<long>(::recv(s, reinterpret_cast<char*>(buf), static_cast<int>(len), flags));
        if (got >= 0) return got;
        if (interrupted()) continue;
        if (would_block()) return NOTHING_QUEUED;
        return connection_reset() ? RESET : -1;
    }
}

}  // namespace

WaitTime wait_time(std::chrono::microseconds duration) {
    if (duration.count() <= 0) return {0, 0};
    return {static_cast<long long>(duration.count() / 1000000), static_cast<long>(duration.count() % 1000000)};
}

void SocketTransport::close() {
    if (handle == -1) return;
    close_socket(socket_of(handle));
    handle = -1;
    cleanup();
}

LinkFault SocketTransport::connect(const char* host, std::uint16_t port, ms limit, LinkReport& report) {
    close();
    if (!startup()) return LinkFault::no_socket_library;
    const socket_handle s = open_tcp();
    if (s == NO_SOCKET) {
        cleanup();
        return LinkFault::no_socket;
    }
    handle = static_cast<std::intptr_t>(s);
    in_addr address{};
    report.unresolved = !address_of(host, address, report.why, sizeof report.why);
    // s_addr holds the address in network order: its first byte is the first number.
    std::memcpy(report.address, &address.s_addr, sizeof report.address);
    report.port = port;
    int error = 0;
    const LinkFault fault = connect_within(s, address, port, limit, error);
    if (fault != LinkFault::none) {
        describe(error, report.reason, sizeof report.reason);
        close();
    }
    return fault;
}

Received SocketTransport::receive(unsigned char* into, std::size_t room, ms limit) {
    if (handle == -1) return {0, LinkFault::receive_failed};  // no link: nothing to wait on
    const socket_handle s = socket_of(handle);
    // In a busy stream the next bytes are usually queued already; the wait
    // is for when they are not. A wait of 0 still reports bytes that are
    // queued, so the link's last look before silence sees them.
    long got = receive_bytes(s, into, room, true);
    if (got == NOTHING_QUEUED) {
        const int ready = wait_readable(s, as_timeval(limit));
        if (ready == 0) return {0, LinkFault::none};
        if (ready < 0) return {0, LinkFault::receive_failed};  // an error of the wait, or an urgent byte
        got = receive_bytes(s, into, room, false);
    }
    // Readable, yet taken by nothing: as if the wait had found nothing.
    if (got == NOTHING_QUEUED) return {0, LinkFault::none};
    if (got == 0) return {0, LinkFault::closed};
    if (got == RESET) return {0, LinkFault::reset};
    if (got < 0) return {0, LinkFault::receive_failed};
    return {static_cast<std::size_t>(got), LinkFault::none};
}

Sent SocketTransport::send(const unsigned char* bytes, std::size_t count, ms limit) {
    if (handle == -1) return {0, LinkFault::send_failed};
    const socket_handle s = socket_of(handle);
    bool waited = false;
    for (;;) {
        const long sent = static_cast<long>(
            ::send(s, reinterpret_cast<const char*>(bytes), static_cast<int>(count), SEND_FLAGS));
        if (sent >= 0) return {static_cast<std::size_t>(sent), LinkFault::none};
        if (interrupted()) continue;
        if (!would_block()) return {0, LinkFault::send_failed};
        // Writable, yet taking nothing: as if the wait had found no room.
        if (waited) return {0, LinkFault::none};
        const int ready = wait_writable(s, as_timeval(limit));
        if (ready < 0) return {0, LinkFault::send_failed};
        if (ready == 0) return {0, LinkFault::none};
        waited = true;
    }
}
