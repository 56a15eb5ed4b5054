// The one InSim link to the simulator: connect and identify, cut the incoming
// stream into packets by their Size byte, answer keep-alives, send under a
// lock, close with a close request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <mutex>

#include "packets.h"
#include "net.h"

class CInSim {
public:
    static constexpr std::size_t BUFFER_SIZE = 512;

    CInSim();
    CInSim(const CInSim&) = delete;
    CInSim& operator=(const CInSim&) = delete;

    // 0 when connected (and, given `version`, its IS_VER copied there); -1 on
    // every failure, with the link left closed.
    int open_link(const char* host, std::uint16_t port, const char* program_name,
                  const char* admin_password, IS_VER* version, std::uint8_t prefix,
                  std::uint16_t flags, std::uint16_t interval);

    // Blocks until one whole packet is current. 0 on success, -1 on an error
    // (of the wait, the receive, a keep-alive answer, or an unframeable Size
    // of 0), -2 when the simulator closed the link.
    int read_packet();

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
    // framing from a socket of their own. The socket is closed by close_link.
    void attach(socket_handle connected);

private:
    int send_bytes(const unsigned char* bytes, std::size_t count);
    void drop_link();
    void discard_handed_out();

    socket_handle sock = NO_SOCKET;
    unsigned char carry_buf[BUFFER_SIZE];
    std::uint32_t carry_count;
    unsigned char recv_buf[BUFFER_SIZE];
    std::uint32_t fill_count;
    unsigned char current[BUFFER_SIZE];
    fd_set read_set;
    fd_set except_set;
    timeval wait_timeout;
    std::mutex send_lock;
};
