// One InSim link seen from the simulator's side, framed in whichever way the
// add-on speaks: the older framing, where the size byte is the packet's
// length in bytes, or the newer one, where it counts units of 4 bytes.
// Built for timing: the packets are read in place from the shared framer's
// one buffer (tools/simpeer/packet_framer.h), no allocation per packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hex.h"
#include "packet_framer.h"

// The framing an add-on speaks, from the IS_ISI it sent first: an InSimVer
// (byte 8) of 9 or more means sizes in units of 4.
Framing framing_of_isi(const std::uint8_t* isi);
const char* framing_name(Framing f);
// `packet`, written with a plain byte count, re-framed for `f`.
Bytes in_framing(Bytes packet, Framing f);

class FramedLink {
public:
    FramedLink(int fd, Framing framing) : fd_(fd), framer_(framing) {}

    // The next whole packet, valid until the next call; null when nothing
    // whole arrives within `timeout_ms`, the add-on closed, or the stream
    // cannot be framed (a size byte of 0).
    const std::uint8_t* next(int timeout_ms, std::size_t& length);
    bool send(const void* data, std::size_t length);
    bool broken() const { return broken_; }
    Framing framing() const { return framer_.framing(); }
    int fd() const { return fd_; }

private:
    // Waits up to `timeout_ms` for bytes and adds one receive's worth to the
    // framer; false on none, and broken once the add-on closed.
    bool fill(int timeout_ms);

    int fd_;
    PacketFramer framer_;
    bool broken_ = false;
};
