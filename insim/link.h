// The link as the program's spine uses it: open it, read packets, send
// into it (it is the spine's PacketSink), and read what went wrong. CInSim
// is the program's one; a test may run the spine over another.
#pragma once

#include <cstdint>

#include "link_core.h"
#include "link_report.h"
#include "packet_sink.h"
#include "packets.h"

// Where to connect and what to identify with.
struct LinkRequest {
    const char* host;  // a host name or a dotted IPv4 address
    std::uint16_t port;
    Identification identification;
};

class Link : public PacketSink {
public:
    // 0 when linked, with the version reply copied into `version` (the bytes
    // its Size holds, at most 20, the rest zero) when the identification
    // asked for it; -1 on every failure, with the link left closed and
    // report() saying why.
    virtual int open_link(const LinkRequest& request, IS_VER& version) = 0;
    // Blocks until one whole packet is current: 0; -2 when the simulator
    // ended the stream; -1 on every other failure, report() saying which.
    virtual int read_packet() = 0;
    // The current packet, read in place until the next read_packet; empty
    // before any packet arrived and for a packet of type 0.
    virtual PacketView current_packet() const = 0;
    // What the last open_link or read_packet ran into.
    virtual const LinkReport& report() const = 0;

protected:
    Link() = default;
    Link(const Link&) = default;
    Link& operator=(const Link&) = default;
    ~Link() = default;
};
