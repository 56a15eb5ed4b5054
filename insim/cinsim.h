// The one InSim link to the simulator: connect and identify, move the
// incoming bytes into the packet reader and hand out its packets, answer
// keep-alives, send records, close with a close request. The framing itself
// is the reader's (packet_reader.h); this class is the socket's side of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link_clock.h"
#include "net.h"
#include "packet_reader.h"
#include "packet_sink.h"
#include "packets.h"
#include "silence_clock.h"

class CInSim final : public PacketSink {
public:
    // The link keeps `limits` on `clock`, which must outlive it.
    CInSim(const LinkLimits& limits, LinkClock& clock) : limits(limits), clock(clock), silence(clock, limits.silence) {}
    CInSim(const CInSim&) = delete;
    CInSim& operator=(const CInSim&) = delete;

    // 0 when connected (and, given `version`, the simulator's IS_VER copied
    // there: the bytes its Size holds, at most 20, the rest zero); -1 on every
    // failure, with the link left closed.
    int open_link(const char* host, std::uint16_t port, const char* program_name,
                  const char* admin_password, IS_VER* version, std::uint8_t prefix,
                  std::uint16_t flags, std::uint16_t interval);

    // Blocks until one whole packet is current. 0 on success, -1 on an error
    // (of the wait, the receive, a keep-alive answer, or an unframeable Size
    // of 0) and after the silence limit without a byte from the simulator, -2
    // when the simulator closed the link.
    int read_packet();

    // The current packet's type byte: 0 before any packet arrived, and
    // still the last one's after a failed read_packet.
    std::uint8_t packet_type() const;
    // The current packet, read in place until the next read_packet; null
    // while its type byte is 0: before any packet arrived, and for a packet
    // of type 0 or one only a byte long.
    const unsigned char* packet_data() const;
    // The current packet with its Size, as the handlers read it; empty
    // whenever packet_data() is null.
    PacketView current_packet() const;

    // write_packet, inherited from PacketSink, sends a record's first Size
    // bytes whole on the link's socket: 0 when sent, -1 when the send fails.

    // Sends the close request and closes. -1 (and nothing closed) when the
    // request cannot be sent.
    int close_link();

    // Why the link failed last, in words, when a line on standard error
    // named it (the silence limit, the connect limit); "" otherwise.
    const char* failure_cause() const { return cause; }
    // True when the last open_link failed because the simulator closed the
    // link before its version reply: it refused the identification.
    bool refused() const { return refused_identification; }

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override;
    // Connects the socket within the connect limit; false (its line then on
    // standard error when the limit passed) when it is not made.
    bool connect_socket(const in_addr& address, std::uint16_t port);
    // Waits for the socket and moves what it holds into the reader: 0 when
    // bytes came, -2 when the simulator closed the link, -1 on an error and
    // after the silence limit without a byte (its line then on standard error).
    // The link's one wait loop.
    int receive_into_reader();
    void drop_link();
    void report_silence();

    const LinkLimits limits;
    LinkClock& clock;
    socket_handle sock = NO_SOCKET;
    PacketReader reader;
    SilenceClock silence;
    char cause[96] = {};
    bool refused_identification = false;
};
