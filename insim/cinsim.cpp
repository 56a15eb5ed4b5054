#include "cinsim.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

long long whole_seconds(std::chrono::milliseconds d) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

void copy_text(char* field, std::size_t field_size, const char* text, std::size_t max_len) {
    std::size_t n = 0;
    while (n < max_len && n < field_size && text[n] != '\0') {
        field[n] = text[n];
        ++n;
    }
}

}  // namespace

int CInSim::open_link(const char* host, std::uint16_t port, const char* program_name,
                      const char* admin_password, IS_VER* version, std::uint8_t prefix,
                      std::uint16_t flags, std::uint16_t interval) {
    cause[0] = '\0';
    refused_identification = false;
    if (!net::startup()) {
        // The one console line of the link on standard output; the others go to standard error.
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
    if (!connect_socket(address, port)) {
        drop_link();
        std::cerr << "(CInSim)Critical: Cannot connect" << std::endl;
        return -1;
    }
    silence.heard();

    IS_ISI isi_p;  // the identification record
    std::memset(&isi_p, 0, sizeof isi_p);
    isi_p.Size = sizeof(IS_ISI);
    isi_p.Type = TYPE_ISI;
    isi_p.ReqI = version != nullptr ? 1 : 0;
    isi_p.Flags = flags;
    isi_p.Prefix = prefix;
    isi_p.Interval = interval;
    // InSimVer stays 0: that keeps the framing in which Size counts bytes, the one read_packet cuts by.
    // A 16-character password fills Admin with no zero byte; the name keeps its last byte 0.
    copy_text(isi_p.Admin, sizeof isi_p.Admin, admin_password, sizeof isi_p.Admin);
    copy_text(isi_p.IName, sizeof isi_p.IName, program_name, sizeof isi_p.IName - 1);
    if (write_packet(&isi_p) < 0) {
        drop_link();
        return -1;
    }

    if (version == nullptr) return 0;

    const int read = read_packet();
    if (read == 0 && packet_type() == TYPE_VER) {
        // Never more than the reply's own Size: what follows it is not its.
        std::memset(version, 0, sizeof *version);
        const std::size_t size = reader.packet_size();
        std::memcpy(version, reader.packet_data(), size < sizeof *version ? size : sizeof *version);
        return 0;
    }
    // The simulator ends a link whose identification it refuses, without a word.
    refused_identification = read == -2;
    if (close_link() < 0) drop_link();
    return -1;
}

bool CInSim::connect_socket(const in_addr& address, std::uint16_t port) {
    net::Connect connected = net::start_connect(sock, address, port);
    if (connected == net::Connect::under_way) connected = clock.wait_connected(sock, limits.connect);
    if (!net::end_connect(sock)) return false;
    if (connected == net::Connect::no_answer) {
        // s_addr holds the address in network order: its first byte is the first number.
        const auto* part = reinterpret_cast<const unsigned char*>(&address.s_addr);
        std::snprintf(cause, sizeof cause, "No answer from %u.%u.%u.%u port %u within %lld s", part[0], part[1],
                      part[2], part[3], static_cast<unsigned>(port), whole_seconds(limits.connect));
        std::cerr << "(CInSim)" << cause << std::endl;
    }
    return connected == net::Connect::made;
}

void CInSim::drop_link() {
    net::close(sock);
    sock = NO_SOCKET;
    net::cleanup();
}

int CInSim::read_packet() {
    for (;;) {
        switch (reader.next()) {
        case PacketReader::Frame::packet:
            return 0;
        case PacketReader::Frame::unframeable:
            return -1;
        case PacketReader::Frame::keep_alive: {
            const IS_TINY keepalive{sizeof(IS_TINY), TYPE_TINY, 0, TINY_NONE};  // the answer to a keep-alive
            if (write_packet(&keepalive) < 0) return -1;
            break;
        }
        case PacketReader::Frame::incomplete: {
            const int result = receive_into_reader();
            if (result < 0) return result;
            break;
        }
        }
    }
}

int CInSim::receive_into_reader() {
    const PacketReader::Space space = reader.space();
    for (;;) {
        // In a busy stream the next bytes are usually queued already; the
        // wait is for when they are not.
        long got = net::receive_queued(sock, space.at, space.size);
        if (got == net::NOTHING_QUEUED) {
            // One wait lasts the single wait's limit, or less when the
            // silence limit comes sooner. A wait with nothing left still
            // reports bytes that are already queued, so silence is only
            // declared once the socket has been looked at.
            const std::chrono::milliseconds left = silence.left();
            const net::Wait waited = clock.wait_readable(sock, left < limits.single_wait ? left : limits.single_wait);
            if (waited == net::Wait::timed_out) {
                if (left.count() == 0) {
                    report_silence();
                    return -1;
                }
                continue;
            }
            if (waited != net::Wait::readable) return -1;
            got = net::receive(sock, space.at, space.size);
        }
        if (got == 0) return -2;
        if (got < 0) return -1;
        silence.heard();
        reader.received(static_cast<std::size_t>(got));
        return 0;
    }
}

void CInSim::report_silence() {
    std::snprintf(cause, sizeof cause, "Nothing received from the simulator for %lld s",
                  whole_seconds(silence.limit()));
    std::cerr << "(CInSim)" << cause << std::endl;
}

std::uint8_t CInSim::packet_type() const { return reader.packet_type(); }

const unsigned char* CInSim::packet_data() const { return reader.packet_data(); }

PacketView CInSim::current_packet() const {
    const unsigned char* bytes = reader.packet_data();
    return bytes != nullptr ? PacketView{bytes, reader.packet_size()} : PacketView{};
}

int CInSim::send_bytes(const unsigned char* bytes, std::size_t count) {
    return net::send_all(sock, bytes, count) ? 0 : -1;
}

int CInSim::close_link() {
    const IS_TINY cl_packet{sizeof(IS_TINY), TYPE_TINY, 0, TINY_CLOSE};  // the close request
    if (write_packet(&cl_packet) < 0) return -1;
    drop_link();
    return 0;
}
