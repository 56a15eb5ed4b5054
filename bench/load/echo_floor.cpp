#include "echo_floor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_packets.h"
#include "framed_link.h"
#include "sim_peer.h"

namespace {

// The echoing side: connects to 127.0.0.1:`port` and sends back every byte
// until the other side closes.
[[noreturn]] void run_echo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(1);
    unsigned char buf[4096];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0);
        ssize_t off = 0;
        while (off < n) {
            ssize_t w = ::send(fd, buf + off, static_cast<std::size_t>(n - off), MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) ::_exit(1);
            off += w;
        }
    }
}

}  // namespace

std::vector<double> echo_round_trips(std::size_t count, std::string& error) {
    std::vector<double> trips;
    SimPeer listener;
    if (!listener.listening()) {
        error = "cannot listen on 127.0.0.1";
        return trips;
    }
    pid_t child = ::fork();
    if (child < 0) {
        error = "cannot start the echo process";
        return trips;
    }
    if (child == 0) run_echo(listener.port());
    if (listener.accept(10000)) {
        FramedLink link(listener.connection_fd(), Framing::bytes);
        const Bytes message = bench_packets::command("!fb", Framing::bytes);
        trips.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto sent = std::chrono::steady_clock::now();
            std::size_t length = 0;
            if (!link.send(message.data(), message.size()) || link.next(5000, length) == nullptr) {
                error = "the echo stopped answering";
                trips.clear();
                break;
            }
            trips.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent).count());
        }
    } else {
        error = "the echo process did not connect";
    }
    listener.close();
    int status = 0;
    ::waitpid(child, &status, 0);
    return trips;
}
