#include "cinsim.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

constexpr long WAIT_SECONDS = 5;

void copy_text(char* field, std::size_t field_size, const char* text, std::size_t max_len) {
    std::size_t n = 0;
    while (n < max_len && n < field_size && text[n] != '\0') {
        field[n] = text[n];
        ++n;
    }
}

}  // namespace

CInSim::CInSim() : carry_count(0), fill_count(0), wait_timeout{} {
    std::memset(carry_buf, 0, sizeof carry_buf);
    std::memset(recv_buf, 0, sizeof recv_buf);
    std::memset(current, 0, sizeof current);
    FD_ZERO(&read_set);
    FD_ZERO(&except_set);
}

int CInSim::open_link(const char* host, std::uint16_t port, const char* program_name,
                      const char* admin_password, IS_VER* version, std::uint8_t prefix,
                      std::uint16_t flags, std::uint16_t interval) {
    cause[0] = '\0';
    if (!net::startup()) {
        std::cout << "(CInSim)Critical: Cannot create socket" << std::endl;
        return -1;
    }
    sock = net::open_tcp();
    if (sock == NO_SOCKET) {
        net::cleanup();
        std::cerr << "(CInSim)Critical: Cannot get socket handle" << std::endl;
        return -1;
    }
    in_addr address{};
    char why[128];
    if (!net::address_of(host, address, why, sizeof why)) {
        // Connecting to 255.255.255.255 still follows and fails; this line
        // says why it had no better address.
        std::cerr << "(CInSim)Cannot resolve host \"" << host << "\": " << why << std::endl;
    }
    const net::Connect connected = net::connect_to(sock, address, port, CONNECT_LIMIT);
    if (connected == net::Connect::no_answer) {
        // s_addr holds the address in network order: its first byte is the first number.
        const auto* part = reinterpret_cast<const unsigned char*>(&address.s_addr);
        std::snprintf(cause, sizeof cause, "No answer from %u.%u.%u.%u port %u within %lld s", part[0], part[1],
                      part[2], part[3], static_cast<unsigned>(port), static_cast<long long>(CONNECT_LIMIT.count()));
        std::cerr << "(CInSim)" << cause << std::endl;
    }
    if (connected != net::Connect::made) {
        drop_link();
        std::cerr << "(CInSim)Critical: Cannot connect" << std::endl;
        return -1;
    }
    silence.heard();

    IS_ISI isi_p;
    std::memset(&isi_p, 0, sizeof isi_p);
    isi_p.Size = sizeof(IS_ISI);
    isi_p.Type = TYPE_ISI;
    isi_p.ReqI = version != nullptr ? 1 : 0;
    isi_p.Flags = flags;
    isi_p.Prefix = prefix;
    isi_p.Interval = interval;
    // A 16-character password fills Admin with no zero byte; the name keeps its last byte 0.
    copy_text(isi_p.Admin, sizeof isi_p.Admin, admin_password, sizeof isi_p.Admin);
    copy_text(isi_p.IName, sizeof isi_p.IName, program_name, sizeof isi_p.IName - 1);
    if (write_packet(&isi_p) < 0) {
        drop_link();
        return -1;
    }

    wait_timeout.tv_sec = WAIT_SECONDS;
    wait_timeout.tv_usec = 0;
    if (version == nullptr) return 0;

    if (read_packet() == 0 && packet_type() == TYPE_VER) {
        std::memcpy(version, current, sizeof(IS_VER));
        return 0;
    }
    if (close_link() < 0) drop_link();
    return -1;
}

void CInSim::attach(socket_handle connected) {
    sock = connected;
    silence.heard();
    wait_timeout.tv_sec = WAIT_SECONDS;
    wait_timeout.tv_usec = 0;
}

void CInSim::drop_link() {
    net::close(sock);
    sock = NO_SOCKET;
    net::cleanup();
}

// The packet handed out last still heads the receive buffer; the bytes after
// it move to the head through the carry-over buffer.
void CInSim::discard_handed_out() {
    std::uint32_t s = recv_buf[0];
    if (fill_count == 0 || fill_count < s) return;
    carry_count = fill_count - s;
    std::memcpy(carry_buf, recv_buf + s, carry_count);
    std::memset(recv_buf, 0, sizeof recv_buf);
    std::memcpy(recv_buf, carry_buf, carry_count);
    fill_count = carry_count;
}

int CInSim::read_packet() {
    for (;;) {
        discard_handed_out();
        while (fill_count == 0 || fill_count < recv_buf[0]) {
            // In a busy stream the next bytes are usually queued already; the
            // wait is for when they are not.
            long got = net::receive_queued(sock, recv_buf + fill_count, BUFFER_SIZE - fill_count);
            if (got == net::NOTHING_QUEUED) {
                // One wait lasts the usual time-out, or less when the silence
                // limit comes sooner. A wait with nothing left still reports
                // bytes that are already queued, so silence is only declared
                // once the socket has been looked at.
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(silence.left());
                const auto usual = std::chrono::seconds(wait_timeout.tv_sec) +
                                   std::chrono::microseconds(wait_timeout.tv_usec);
                const timeval limit = left < usual ? net::as_timeval(left) : wait_timeout;
                switch (net::wait_for(sock, read_set, except_set, limit)) {
                case net::Wait::timed_out:
                    if (left.count() == 0) {
                        report_silence();
                        return -1;
                    }
                    continue;
                case net::Wait::failed:
                case net::Wait::exception:
                    return -1;
                case net::Wait::readable:
                    break;
                }
                got = net::receive(sock, recv_buf + fill_count, BUFFER_SIZE - fill_count);
            }
            if (got == 0) return -2;
            if (got < 0) return -1;
            silence.heard();
            fill_count += static_cast<std::uint32_t>(got);
        }
        // A Size of 0 would consume nothing: the stream can no longer be framed.
        if (recv_buf[0] == 0) return -1;
        const std::uint32_t size = recv_buf[0];
        std::memcpy(current, recv_buf, size);
        // A packet shorter than the 4-byte header has no type or SubT of its
        // own: the bytes it lacks must not be an earlier packet's, or a lone
        // byte after a chat line would hand that chat line out again.
        if (size < sizeof(IS_TINY)) std::memset(current + size, 0, sizeof(IS_TINY) - size);

        const bool keep_alive =
            size >= sizeof(IS_TINY) && current[1] == TYPE_TINY && current[3] == TINY_NONE;
        if (!keep_alive) return 0;
        IS_TINY keepalive{sizeof(IS_TINY), TYPE_TINY, 0, TINY_NONE};
        if (write_packet(&keepalive) < 0) return -1;
    }
}

void CInSim::report_silence() {
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(silence.limit());
    std::snprintf(cause, sizeof cause, "Nothing received from the simulator for %lld s",
                  static_cast<long long>(limit.count()));
    std::cerr << "(CInSim)" << cause << std::endl;
}

std::uint8_t CInSim::packet_type() const { return current[1]; }

const unsigned char* CInSim::packet_data() const {
    return current[1] != 0 ? current : nullptr;
}

int CInSim::write_packet(void* record) {
    auto* bytes = static_cast<unsigned char*>(record);
    std::lock_guard<std::mutex> hold(send_lock);
    if (bytes[1] == TYPE_BTN) bytes[0] = button_size(reinterpret_cast<const char*>(bytes + BTN_HEADER_SIZE));
    return net::send_all(sock, bytes, bytes[0]) ? 0 : -1;
}

int CInSim::close_link() {
    IS_TINY cl_packet{sizeof(IS_TINY), TYPE_TINY, 0, TINY_CLOSE};
    if (write_packet(&cl_packet) < 0) return -1;
    drop_link();
    return 0;
}
