#ifdef _WIN32
// inet_addr gives 255.255.255.255 for bad text, the address a host that is
// neither a name nor a dotted address must get. MSVC marks it deprecated,
// which /WX would turn into an error.
#ifndef _WINSOCK_DEPRECATED_NO_WARNINGS
#define _WINSOCK_DEPRECATED_NO_WARNINGS
#endif
#endif
#include "net.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace net {

namespace {

#ifdef _WIN32
bool interrupted() { return WSAGetLastError() == WSAEINTR; }
// A connect on a non-blocking socket that goes on in the background.
bool connect_under_way() { return WSAGetLastError() == WSAEWOULDBLOCK || interrupted(); }
bool set_blocking(socket_handle s, bool blocking) {
    u_long non_blocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}
#else
bool interrupted() { return errno == EINTR; }
bool connect_under_way() { return errno == EINPROGRESS || interrupted(); }
bool set_blocking(socket_handle s, bool blocking) {
    const int flags = fcntl(s, F_GETFL);
    if (flags < 0) return false;
    return fcntl(s, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}
#endif

// MSG_NOSIGNAL keeps a send to a vanished peer from killing the process.
#if defined(MSG_NOSIGNAL)
constexpr int SEND_FLAGS = MSG_NOSIGNAL;
#else
constexpr int SEND_FLAGS = 0;
#endif

// The resolver's reason for a failed lookup, in words where the platform has
// them for its codes, by number where it has not.
void lookup_error(int code, char* why, std::size_t why_size) {
#ifdef _WIN32
    std::snprintf(why, why_size, "error %d", code);
#else
    const char* text = code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
    std::snprintf(why, why_size, "%s", text);
#endif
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

}  // namespace

#ifdef _WIN32
bool startup() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
void cleanup() { WSACleanup(); }
void close(socket_handle s) { closesocket(s); }
#else
bool startup() { return true; }
void cleanup() {}
void close(socket_handle s) { ::close(s); }
#endif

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

bool address_of(const char* host, in_addr& out, char* why, std::size_t why_size) {
    if (why_size > 0) why[0] = '\0';
    const int code = resolve(host, out);
    if (code == 0) return true;
    out.s_addr = inet_addr(host);
    // The dotted reading gives 255.255.255.255 both for bad text and for that
    // very address written out.
    if (out.s_addr != INADDR_NONE || std::strcmp(host, "255.255.255.255") == 0) return true;
    lookup_error(code, why, why_size);
    return false;
}

Connect start_connect(socket_handle s, const in_addr& address, std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = address;
    if (!set_blocking(s, false)) return Connect::failed;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return Connect::made;
    return connect_under_way() ? Connect::under_way : Connect::failed;
}

// A blocking connect would wait for all of the system's own retries, over
// two minutes when nothing answers: the link waits for its end instead.
Connect wait_connected(socket_handle s, std::chrono::milliseconds limit) {
    // The connection is being made in the background, also after a signal
    // cut the call short: wait for its end rather than connecting again.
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
            return Connect::failed;
        }
        if (ready == 0) return Connect::no_answer;
        // Windows Sockets report a failed connect in the exception set, POSIX
        // sockets as writable with the error pending.
        int err = 0;
        socklen_t len = sizeof err;
        if (FD_ISSET(s, &failed) || getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0 ||
            err != 0) {
            return Connect::failed;
        }
        return Connect::made;
    }
}

bool end_connect(socket_handle s) { return set_blocking(s, true); }

timeval as_timeval(std::chrono::microseconds d) {
    timeval t{};
    if (d.count() <= 0) return t;
    t.tv_sec = static_cast<decltype(t.tv_sec)>(d.count() / 1000000);
    t.tv_usec = static_cast<decltype(t.tv_usec)>(d.count() % 1000000);
    return t;
}

Wait wait_for(socket_handle s, const timeval& limit) {
    fd_set read_set;
    fd_set except_set;
    for (;;) {
        FD_ZERO(&read_set);
        FD_SET(s, &read_set);
        FD_ZERO(&except_set);
        FD_SET(s, &except_set);
        timeval left = limit;  // select may change it; every wait gets the full limit
        int ready = ::select(static_cast<int>(s) + 1, &read_set, nullptr, &except_set, &left);
        if (ready < 0) {
            if (interrupted()) continue;
            return Wait::failed;
        }
        if (ready == 0) return Wait::timed_out;
        if (FD_ISSET(s, &read_set)) return Wait::readable;
        return Wait::exception;
    }
}

long receive(socket_handle s, unsigned char* buf, std::size_t len) {
    for (;;) {
        long got = static_cast<long>(::recv(s, reinterpret_cast<char*>(buf), static_cast<int>(len), 0));
        if (got >= 0 || !interrupted()) return got < 0 ? -1 : got;
    }
}

long receive_queued(socket_handle s, unsigned char* buf, std::size_t len) {
#if defined(MSG_DONTWAIT)
    for (;;) {
        long got = static_cast<long>(::recv(s, buf, len, MSG_DONTWAIT));
        if (got >= 0) return got;
        if (interrupted()) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? NOTHING_QUEUED : -1;
    }
#else
    (void)s;
    (void)buf;
    (void)len;
    return NOTHING_QUEUED;
#endif
}

bool send_all(socket_handle s, const unsigned char* buf, std::size_t len) {
    std::size_t done = 0;
    while (done < len) {
        long sent = static_cast<long>(::send(s, reinterpret_cast<const char*>(buf + done),
                                             static_cast<int>(len - done), SEND_FLAGS));
        if (sent < 0) {
            if (interrupted()) continue;
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace net
