/*
 * Runs an echo in a forked child and times one chat-sized message to it and back. start must
 * succeed before round_trip can measure; the parent then talks through a FramedLink over the
 * accepted connection. Closing that connection is what ends the child.
 */
#include "echo_floor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_packets.h"

namespace {

// The echoing side: connects to 127.0.0.1:`port` and sends back every byte
// until the other side closes.
[[noreturn]] void run_echo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The child leaves through _exit so that it does not run the parent's exit handlers or flush
    // its copied output buffers.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(1);
    unsigned char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0);
        ssize_t off = 0;
        // send may take only part of the data, so the rest is offered again.
        while (off < n) {
            ssize_t w = ::send(fd, buf + off, static_cast<std::size_t>(n - off), MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ::_exit(1);
            off += w;
        }
    }
}

}  // namespace

// The connection has to close before waitpid: the child sits in recv until it sees the end of the
// stream, and waiting first would block.
EchoFloor::~EchoFloor() {
    link_.reset();
    listener_.close();
    if (child_ > 0) {
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
}

bool EchoFloor::start(std::string& error) {
    if (!listener_.listening()) {
        error = "cannot listen on 127.0.0.1";
        return false;
    }
    // The listener is already open, so the child may connect before the parent reaches accept.
    child_ = ::fork();
    if (child_ < 0) {
        error = "cannot start the echo process";
        return false;
    }
    if (child_ == 0) run_echo(listener_.port());
    if (!listener_.accept(10000)) {
        error = "the echo process did not connect";
        return false;
    }
    link_ = std::make_unique<FramedLink>(listener_.connection_fd(), Framing::bytes);
    message_ = bench_packets::command("!fb", Framing::bytes);
    return true;
}

// Gives -1 before a successful start as well as on failure.
double EchoFloor::round_trip() {
    if (!link_) return -1;
    const auto sent = std::chrono::steady_clock::now();
    std::size_t length = 0;
    if (!link_->send(message_.data(), message_.size()) || link_->next(5000, length) == nullptr) return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count();
}
