// The one InSim link to the simulator: a short driver that runs the link's
// rules (LinkCore: framing, keep-alives, handshake, silence, and every byte
// the link sends) over a connection (Transport; SocketTransport in the
// program). It gives the core what came, sends what the core queued, and
// waits for bytes or the core's deadline. It prints nothing: what went
// wrong comes back in report().
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock.h"
#include "link_limits.h"
#include "link_report.h"
#include "link_request.h"
#include "packet_sink.h"
#include "packets.h"

class LinkCore;
class Transport;

class CInSim final : public PacketSink {
public:
    // The link keeps `limits` on `clock`, runs `core` and connects through
    // `transport`; all must outlive it.
    CInSim(const LinkLimits& limits, Clock& clock, LinkCore& core, Transport& transport)
        : limits(limits), clock(clock), core(core), transport(transport) {}
    CInSim(const CInSim&) = delete;
    CInSim& operator=(const CInSim&) = delete;
    // Releases the connection, whatever state it is in.
    ~CInSim();

    // Connects within the connect limit, sends the IS_ISI and, when the
    // identification asks for it, waits for the version reply: 0, with the
    // reply copied into `version`. -1 on every failure, with the link left
    // closed (after the close request when the simulator had answered) and
    // report() saying why. A link opened before is dropped first.
    int open_link(const LinkRequest& request, IS_VER& version);

    // Blocks until one whole packet is current, answering keep-alives on the
    // way: 0; -2 when the simulator ended the stream; -1 on every other
    // failure (no link, the wait, the receive, a reset, a keep-alive's
    // answer, a Size of 0, the silence limit, a send that stalled). After a
    // failure no packet is current.
    int read_packet();

    // The current packet's type byte; 0 when none is current.
    std::uint8_t packet_type() const { return current_packet().type(); }
    // The current packet, read in place until the next read_packet; null
    // when none is current.
    const unsigned char* packet_data() const { return current_packet().bytes; }
    // Its bytes and its Size, as the handlers read it.
    PacketView current_packet() const;

    // write_packet, inherited from PacketSink, sends a record's first Size
    // bytes whole: 0 when sent, -1 when the send fails. A send waits for
    // room in waits of at most the single-wait limit; one that moves no byte
    // for the silence limit ends the link (send_stalled): from then on every
    // write_packet fails at once and the next read_packet fails.

    // Sends the close request and closes: 0. -1, and nothing closed, when
    // the request cannot be sent.
    int close_link();

    const LinkReport& report() const { return last; }

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override;
    // Steps the core until it hands out a packet or ends.
    int run();
    // One wait for bytes, until they come or the core's deadline.
    void receive();
    // Sends everything the core queued, each packet from where it stopped:
    // none, or the first send's fault (send_stalled when the core ended
    // the link for it).
    LinkFault drain();

    const LinkLimits limits;
    Clock& clock;
    LinkCore& core;
    Transport& transport;
    LinkReport last;
};
