// The one InSim link to the simulator: connect and identify, cut the incoming
// stream into packets by their Size byte, answer keep-alives, send under a
// lock, close with a close request.
#pragma once

#include <cstdint>
#include <mutex>

#include "packets.h"
#include "net.h"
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
    // of 0) and after SILENCE_LIMIT without a byte from the simulator, -2
    // when the simulator closed the link.
    int read_packet();

    std::uint8_t packet_type() const;
    // The current packet, read in place until the next read_packet; null
    // before any packet arrived.
    const unsigned char* packet_data() const;

    // Sends the record's first Size bytes; for an IS_BTN it first sets Size by
    // the size rule. 0 when sent, -1 when the send fails.
    int write_packet(void* record);

    // Sends the close request and closes. -1 (and nothing closed) when the
    // request cannot be sent.
    int close_link();

    // Takes over an already connected socket as the link, as if open_link had
    // connected it and sent its IS_ISI: for tools and tests that feed the
    // framing from a socket of their own. The socket is closed by close_link.
    void attach(socket_handle connected);

    // Why the link failed last, in words, when a line on standard error
    // named it (the silence limit, the connect limit); "" otherwise.
    const char* failure_cause() const { return cause; }

private:
    void drop_link();
    void report_silence();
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
    SilenceClock silence{SILENCE_LIMIT};
    char cause[96] = {};
};
