// A listener on 127.0.0.1 with a backlog of 0 and one connection queued that
// nobody accepts: the queue is full, so a connection request to it is
// dropped unanswered, as by a firewall that drops SYNs. The kernel sends the
// request again about a second later, so it finds room once make_room has
// taken the queued one.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "waits.h"

struct FullListener {
    int fd = -1;
    int queued = -1;
    std::uint16_t port = 0;  // 0 when the listener could not be made

    FullListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 0) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        port = ntohs(addr.sin_port);
        queued = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(queued, reinterpret_cast<sockaddr*>(&addr), len) != 0) port = 0;
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    ~FullListener() {
        if (queued >= 0) ::close(queued);
        if (fd >= 0) ::close(fd);
    }

    // Takes the queued connection out of the queue, making room for one.
    void make_room() {
        const int taken = await_accepted(fd, "the connection queued ahead of the add-on's", 1000);
        if (taken >= 0) ::close(taken);
    }
};
