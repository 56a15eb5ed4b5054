// Cuts a stream of bytes into packets by their Size byte, with no socket: it
// is fed the bytes as they arrive, into its one buffer, and hands out whole
// packets read in place there.
//
// The framing rules, all here: a packet is whole once its Size is held; Size
// counts bytes, or 4-byte units once count_in_fours() was called; a Size of 0
// cannot be framed; a packet shorter than the 4-byte header has the header
// bytes it lacks read as 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet_sink.h"

class PacketReader {
public:
    // The largest packet, 255 units of 4 bytes; a packet cut by a receive
    // moves to the head, so the rest of it always fits.
    static constexpr std::size_t BUFFER_SIZE = 255 * 4;

    enum class Frame : std::uint8_t {
        packet,       // a whole packet is handed out
        incomplete,   // bytes are missing: feed them and call next again
        unframeable,  // a Size of 0 heads the stream; it stays so
    };

    PacketReader() = default;
    // Not copied: a packet handed out may point into the reader itself.
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    // Empties the reader, as made: no bytes held, Size counts bytes.
    void reset();
    // From now on a Size byte counts 4-byte units.
    void count_in_fours() { unit = 4; }
    // How many bytes one unit of Size is: 1 or 4.
    std::size_t size_unit() const { return unit; }

    // Drops the packet handed out last, if any.
    void drop();
    // The bytes held that are not handed out, the head of the stream.
    PacketView held() const { return {buffer + start, fill - start}; }
    // Drops the packet handed out last and hands out in `packet` the one
    // that follows when it is whole, valid until the next call of next(),
    // drop() or space().
    Frame next(PacketView& packet);

    // Where the next bytes from the stream go, and how many fit there.
    struct Space {
        unsigned char* at;
        std::size_t size;
    };
    Space space();
    // `count` bytes were written at space().at.
    void received(std::size_t count) { fill += count; }

private:
    unsigned char buffer[BUFFER_SIZE] = {};
    std::size_t start = 0;       // where the bytes not yet handed out begin
    std::size_t fill = 0;        // end of the bytes held
    std::size_t handed_out = 0;  // bytes of the packet at `start` handed out last
    std::size_t unit = 1;
    // A packet shorter than the header, with the header bytes it lacks as 0.
    unsigned char short_packet[4] = {};
};
