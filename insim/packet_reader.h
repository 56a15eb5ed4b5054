// Cuts a stream of bytes into packets by their Size byte, with no socket: it
// is fed the bytes as they arrive and hands out whole packets, read in place
// in its one buffer.
//
// The framing rules, all here: a packet is whole once its Size bytes are
// held; a Size of 0 cannot be framed; a packet shorter than the 4-byte
// header has the header bytes it lacks read as 0; a keep-alive (an IS_TINY of
// SubT 0, 4 bytes or more) is told apart, so that the link answers it and
// never hands it on.
#pragma once

#include <cstddef>
#include <cstdint>

class PacketReader {
public:
    // A packet is at most 255 bytes; the rest takes what arrives behind it.
    static constexpr std::size_t BUFFER_SIZE = 512;

    enum class Frame {
        packet,       // a whole packet is current
        keep_alive,   // a keep-alive came, and is dropped by the next call: answer
                      // it and call next again. It never becomes current.
        incomplete,   // bytes are missing: feed them and call next again
        unframeable,  // a Size of 0 heads the stream; it stays so
    };

    PacketReader() = default;
    // Not copied: the current packet may point into the reader itself.
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    // Empties the reader, as made: no bytes held, no packet current.
    void reset();

    // Drops the packet handed out last, if any, and makes the packet that
    // follows it current when it is whole.
    Frame next();

    // Where the next bytes from the stream go, and how many fit there. Asked
    // for after next() gave `incomplete`, it is the whole buffer but the part
    // of a packet held, which moves to the head first.
    struct Space {
        unsigned char* at;
        std::size_t size;
    };
    Space space();
    // `count` bytes were written at space().at.
    void received(std::size_t count);

    // The current packet: its type byte (0 before any), its bytes (null while
    // the type byte is 0) and its Size. The bytes are valid until the next
    // call of next() or space(), and bytes past the Size are not the
    // packet's; the type stays until another packet is current.
    std::uint8_t packet_type() const;
    const unsigned char* packet_data() const;
    std::size_t packet_size() const;

    // The keep-alive next() just gave (its Size is keep_alive_size()), valid
    // until the next call of next() or space(); the link answers it without
    // making it current.
    const unsigned char* keep_alive_data() const { return buffer + start; }
    std::size_t keep_alive_size() const { return handed_out; }

private:
    unsigned char buffer[BUFFER_SIZE] = {};
    std::size_t start = 0;       // where the bytes not yet handed out begin
    std::size_t fill = 0;        // end of the bytes held
    std::size_t handed_out = 0;  // Size of the packet at `start` handed out last, dropped by next()
    // A packet shorter than the header, with the header bytes it lacks as 0.
    unsigned char short_packet[4] = {};
    const unsigned char* current = short_packet;
    std::size_t current_size = 0;
    std::uint8_t current_type = 0;
};
