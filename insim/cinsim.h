// The one InSim link to the simulator: connect and identify, move the
// incoming bytes into the packet reader and hand out its packets, answer
// keep-alives, send records, close with a close request. The framing itself
// is the reader's (packet_reader.h); this class is the socket's side of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "net.h"
#include "packet_reader.h"
#include "packets.h"
#include "silence_clock.h"

// The simulator sends a keep-alive every 30 s and itself drops an InSim
// connection from which nothing has come for 70 s. On a live link a byte
// therefore arrives at least every 30 s; after 70 s of silence the link is
// gone, even if no end of the connection ever arrived.
constexpr std::chrono::seconds SILENCE_LIMIT{70};
// A connection not made within this time never will be soon: its requests
// are dropped on the way or go unanswered.
constexpr std::chrono::seconds CONNECT_LIMIT{10};

class CInSim {
public:
    CInSim() = default;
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
    // of 0) and after SILENCE_LIMIT without a byte from the simulator, -2
    // when the simulator closed the link.
    int read_packet();

    // The current packet's type byte: 0 before any packet arrived, and
    // still the last one's after a failed read_packet.
    std::uint8_t packet_type() const;
    // The current packet, read in place until the next read_packet; null
    // while its type byte is 0: before any packet arrived, and for a packet
    // of type 0 or one only a byte long.
    const unsigned char* packet_data() const;

    // Sends the record's first Size bytes as they are: whoever built the
    // record set its Size. `Record` is a layout of packets.h, whose byte 0 is
    // its Size. 0 when sent, -1 when the send fails.
    template <typename Record>
    int write_packet(const Record* record) {
        static_assert(std::is_standard_layout<Record>::value && offsetof(Record, Size) == 0 &&
                          sizeof record->Size == 1,
                      "a packet record begins with its Size byte");
        return send_bytes(reinterpret_cast<const unsigned char*>(record), record->Size);
    }

    // Sends the close request and closes. -1 (and nothing closed) when the
    // request cannot be sent.
    int close_link();

    // Takes over an already connected socket as the link, as if open_link had
    // connected it and sent its IS_ISI: for tools and tests that feed the
    // link from a socket of their own. The socket is closed by close_link.
    void attach(socket_handle connected);

    // Why the link failed last, in words, when a line on standard error
    // named it (the silence limit, the connect limit); "" otherwise.
    const char* failure_cause() const { return cause; }

private:
    int send_bytes(const unsigned char* bytes, std::size_t count);
    // Waits for the socket and moves what it holds into the reader: 0 when
    // bytes came, -2 when the simulator closed the link, -1 on an error and
    // after SILENCE_LIMIT without a byte (its line then on standard error).
    // The link's one wait loop.
    int receive_into_reader();
    void drop_link();
    void report_silence();

    socket_handle sock = NO_SOCKET;
    PacketReader reader;
    SilenceClock silence{SILENCE_LIMIT};
    char cause[96] = {};
};
