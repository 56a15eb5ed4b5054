// The one InSim link to the simulator, built from the link's rules
// (LinkCore: framing, keep-alives, handshake, silence) and a transport that
// owns the connection (Transport; SocketTransport in the program). It keeps
// the limits on the clock it is handed, answers keep-alives as it reads, and
// prints nothing: what went wrong comes back in report().
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock.h"
#include "link.h"
#include "link_core.h"
#include "link_limits.h"
#include "transport.h"

class CInSim final : public Link {
public:
    // The link keeps `limits` on `clock` and connects through `transport`;
    // both must outlive it.
    CInSim(const LinkLimits& limits, Clock& clock, Transport& transport)
        : limits(limits), clock(clock), transport(transport), core(limits) {}
    CInSim(const CInSim&) = delete;
    CInSim& operator=(const CInSim&) = delete;
    // Releases the connection, whatever state it is in.
    ~CInSim() { transport.close(); }

    // Connects within the connect limit, sends the IS_ISI and, when the
    // identification asks for it, waits for the version reply. A link opened
    // before is dropped first; the new one starts from an empty reader.
    int open_link(const LinkRequest& request, IS_VER& version) override;

    // Blocks until one whole packet is current, answering keep-alives on the
    // way: 0; -2 when the simulator ended the stream; -1 on an error of the
    // wait, the receive or a keep-alive's answer, on a Size of 0, and after
    // the silence limit without a byte. A keep-alive never becomes current.
    int read_packet() override;

    // The current packet's type byte: 0 before any packet arrived, and
    // still the last one's after a failed read_packet.
    std::uint8_t packet_type() const { return core.packet_type(); }
    // The current packet, read in place until the next read_packet; null
    // while its type byte is 0.
    const unsigned char* packet_data() const { return core.packet_data(); }
    PacketView current_packet() const override { return core.packet(); }

    // write_packet, inherited from PacketSink, sends a record's first Size
    // bytes whole: 0 when sent, -1 when the send fails.

    // Sends the close request and closes: 0. -1, and nothing closed, when
    // the request cannot be sent.
    int close_link();

    const LinkReport& report() const override { return last; }

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override;
    // What run_core stopped at: an event of the core, or a send or receive
    // of the transport that failed (`last` then says which).
    struct Step {
        LinkCore::Event event;
        bool transport_failed;
    };
    // Runs the core until it says something the caller must act on: answers
    // keep-alives and moves bytes from the transport while it asks for them.
    Step run_core();
    // Ends a handshake that failed: the close request if it can be sent, and
    // the connection released either way.
    void end_handshake();

    const LinkLimits limits;
    Clock& clock;
    Transport& transport;
    LinkCore core;
    LinkReport last;
    bool opened = false;
};
