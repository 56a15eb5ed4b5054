// Cuts what the add-on sends into packets the way this stand-in's simulator
// counts Size: in bytes, or in units of 4 bytes. A simulator that counts in
// units of 4 still has to read the identification of an add-on that cannot
// know that yet: the first packet of a link is an IS_ISI of 44 bytes whose
// Size byte is 44 (counted in bytes) or 11 (in units of 4), and every packet
// after it counts in units of 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "packet_framer.h"

class LinkReader {
public:
    explicit LinkReader(Framing framing = Framing::bytes);

    // A new link: nothing held, its identification still to come.
    void start();
    // Room for `room` more bytes, and how many were written there.
    std::uint8_t* space(std::size_t room) { return framer_.space(room); }
    std::size_t room() const { return framer_.room(); }
    void received(std::size_t count) { framer_.received(count); }
    void feed(const void* data, std::size_t count) { framer_.feed(data, count); }

    // The next whole packet, or nothing while it is not whole or when the
    // stream cannot be framed (a Size of 0).
    std::optional<Bytes> next();
    bool unframeable() const { return framer_.unframeable(); }
    Bytes pending_bytes() const { return framer_.pending_bytes(); }
    // What every Size byte after the identification counts.
    Framing framing() const { return framing_; }

private:
    Framing framing_;
    PacketFramer framer_;
    bool identification_read_ = false;
};
