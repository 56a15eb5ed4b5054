#include "socket_transport.h"

void Socket::reset() {
    if (handle == NO_SOCKET) return;
    net::close(handle);
    handle = NO_SOCKET;
    net::cleanup();
}

ConnectOutcome SocketTransport::connect(const char* host, std::uint16_t port, std::chrono::milliseconds limit) {
    socket.reset();
    ConnectOutcome outcome;
    if (!net::startup()) {
        outcome.result = ConnectOutcome::Result::no_socket_library;
        return outcome;
    }
    const socket_handle s = net::open_tcp();
    if (s == NO_SOCKET) {
        net::cleanup();
        outcome.result = ConnectOutcome::Result::no_socket;
        return outcome;
    }
    socket = Socket(s);
    in_addr address{};
    outcome.unresolved = !net::address_of(host, address, outcome.why, sizeof outcome.why);
    // s_addr holds the address in network order: its first byte is the first number.
    const auto* part = reinterpret_cast<const unsigned char*>(&address.s_addr);
    for (int i = 0; i < 4; ++i) outcome.address[i] = part[i];

    net::Connect connected = net::start_connect(s, address, port);
    if (connected == net::Connect::under_way) connected = net::wait_connected(s, limit);
    if (!net::end_connect(s)) connected = net::Connect::failed;
    switch (connected) {
    case net::Connect::made:
        outcome.result = ConnectOutcome::Result::made;
        return outcome;
    case net::Connect::no_answer:
        outcome.result = ConnectOutcome::Result::no_answer;
        break;
    default:
        outcome.result = ConnectOutcome::Result::failed;
        break;
    }
    socket.reset();
    return outcome;
}

ReceiveOutcome SocketTransport::receive(unsigned char* into, std::size_t room, std::chrono::milliseconds limit) {
    ReceiveOutcome outcome;
    if (!socket) return outcome;  // no link: nothing to wait on
    const socket_handle s = socket.get();
    // In a busy stream the next bytes are usually queued already; the wait
    // is for when they are not. A wait of 0 still reports bytes that are
    // queued, so the link's last look before silence sees them.
    long got = net::receive_queued(s, into, room);
    if (got == net::NOTHING_QUEUED) {
        switch (net::wait_for(s, net::as_timeval(limit))) {
        case net::Wait::timed_out:
            outcome.result = ReceiveOutcome::Result::timed_out;
            return outcome;
        case net::Wait::readable:
            got = net::receive(s, into, room);
            break;
        default:  // an error of the wait, or an urgent byte
            return outcome;
        }
    }
    if (got == 0) {
        outcome.result = ReceiveOutcome::Result::closed;
    } else if (got > 0) {
        outcome.result = ReceiveOutcome::Result::bytes;
        outcome.count = static_cast<std::size_t>(got);
    }
    return outcome;
}

bool SocketTransport::send(const unsigned char* bytes, std::size_t count) {
    return socket && net::send_all(socket.get(), bytes, count);
}
