// A service manager's notification socket for tests: it receives the
// datagrams that the add-on sends to $NOTIFY_SOCKET.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "waits.h"

// A datagram socket under a temporary path, or in the abstract namespace
// when the name starts with '@'.
struct NotifySocket {
    int fd = -1;
    std::string name;

    explicit NotifySocket(const std::string& wanted) : name(wanted) {
        fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.data(), name.size());
        if (name[0] == '@') addr.sun_path[0] = '\0';
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~NotifySocket() {
        if (fd >= 0) ::close(fd);
        if (!name.empty() && name[0] == '/') ::unlink(name.c_str());
    }
    // Every datagram that arrives until `limit_ms` passes quietly.
    std::string next(const std::string& what, int limit_ms = reply_limit_ms()) {
        std::string got;
        await_true(
            [this, &got] {
                char buf[512];
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) got.assign(buf, static_cast<std::size_t>(n));
                return n > 0;
            },
            what, limit_ms, 20);
        return got;
    }
    bool quiet() {
        char buf[512];
        return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) < 0;
    }
};
