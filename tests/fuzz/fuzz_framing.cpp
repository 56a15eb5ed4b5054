// Arbitrary bytes from the simulator, arriving in arbitrary pieces, cut into
// packets by the packet reader, fed directly: no socket in between. (Telling
// keep-alives apart is the core's, tested in test_link_core.)
//
// Input: byte 0 gives n = byte 0 % 16, and with its bit 16 set the Size byte
// counts 4-byte units (as from a simulator that says so in its version
// reply) instead of bytes; the next n bytes are piece lengths
// (0 counts as 255), used in turn for the first 48 pieces; the rest is the
// byte stream. With n = 0, and after those 48, the stream goes in 255-byte
// pieces. A piece never exceeds the room the reader offers; that room is
// checked to take any piece of up to 255 bytes whenever the reader asks.
//
// Checked against a model of the framing written here from the rules:
// - packets are handed out in stream order, each exactly its Size bytes, with
//   Size (in its unit) as byte 0; a packet shorter than the 4-byte header has the header
//   bytes it lacks read as 0 (no type taken over from the bytes after it);
// - a Size of 0 at the head of the stream makes it unframeable, for good;
// - at the end of the stream (whole or in the middle of a packet) the reader
//   asks for more bytes, and keeps asking.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "packet_reader.h"

namespace {

constexpr std::size_t MAX_CHOSEN_PIECES = 48;
constexpr std::size_t LARGEST_PIECE = 255;

enum class End { closed, size_zero };

struct Expected {
    std::size_t at;    // offset of the packet in the stream
    std::size_t size;  // its Size
};

struct Model {
    std::vector<Expected> frames;  // handed out, in order
    End end = End::closed;
};

Model model_of(const std::uint8_t* s, std::size_t len, std::size_t unit) {
    Model m;
    std::size_t pos = 0;
    while (pos < len) {
        const std::size_t size = s[pos] * unit;
        if (size == 0) {
            m.end = End::size_zero;
            break;
        }
        if (pos + size > len) break;  // the stream ends inside this packet
        m.frames.push_back({pos, size});
        pos += size;
    }
    return m;
}

// Feeds the next piece of the stream; false when the stream is all fed.
struct Feeder {
    const std::uint8_t* stream;
    std::size_t len;
    const std::uint8_t* lengths;
    std::size_t n_lengths;
    std::size_t pos = 0;
    std::size_t turn = 0;

    bool feed(PacketReader& reader) {
        if (pos == len) return false;
        std::size_t piece = LARGEST_PIECE;
        if (n_lengths > 0 && turn < MAX_CHOSEN_PIECES) {
            piece = lengths[turn++ % n_lengths];
            if (piece == 0) piece = LARGEST_PIECE;
        }
        if (piece > len - pos) piece = len - pos;
        const PacketReader::Space space = reader.space();
        FUZZ_CHECK(space.size >= LARGEST_PIECE, "room for %zu bytes only", space.size);
        std::memcpy(space.at, stream + pos, piece);
        reader.received(piece);
        pos += piece;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t n_lengths = data[0] % 16;
    if (size < 1 + n_lengths) return 0;
    const std::uint8_t* stream = data + 1 + n_lengths;
    const std::size_t len = size - 1 - n_lengths;
    const std::size_t unit = (data[0] & 16) != 0 ? 4 : 1;
    const Model m = model_of(stream, len, unit);

    PacketReader reader;
    if (unit == 4) reader.count_in_fours();
    Feeder feeder{stream, len, data + 1, n_lengths};
    for (const Expected& e : m.frames) {
        const std::uint8_t* want = stream + e.at;
        PacketView packet;
        PacketReader::Frame frame;
        while ((frame = reader.next(packet)) == PacketReader::Frame::incomplete) {
            FUZZ_CHECK(feeder.feed(reader), "packet at %zu (Size %zu) never handed out", e.at, e.size);
        }
        FUZZ_CHECK(frame == PacketReader::Frame::packet, "packet at %zu (Size %zu): frame %d", e.at, e.size,
                   static_cast<int>(frame));
        FUZZ_CHECK(feeder.pos >= e.at + e.size, "packet at %zu handed out before its %zu bytes were fed", e.at,
                   e.size);
        FUZZ_CHECK(packet.size == e.size, "packet at %zu: Size %zu, want %zu", e.at, packet.size, e.size);
        const std::uint8_t type = e.size >= 2 ? want[1] : 0;
        FUZZ_CHECK(packet.type() == type, "packet at %zu: type %d, want %d", e.at, packet.type(), type);
        const unsigned char* got = packet.bytes;
        FUZZ_CHECK(std::memcmp(got, want, e.size) == 0, "packet at %zu: bytes differ", e.at);
        for (std::size_t i = e.size; i < 4; ++i) {
            FUZZ_CHECK(got[i] == 0, "packet at %zu: header byte %zu past Size is %d", e.at, i, got[i]);
        }
    }
    // Past the last packet: more bytes until the stream is fed, then either
    // the Size of 0, for good, or a call for bytes that never come.
    PacketView packet;
    PacketReader::Frame frame;
    while ((frame = reader.next(packet)) == PacketReader::Frame::incomplete && feeder.feed(reader)) {
    }
    if (m.end == End::size_zero) {
        FUZZ_CHECK(frame == PacketReader::Frame::unframeable, "a Size of 0: frame %d", static_cast<int>(frame));
        FUZZ_CHECK(reader.next(packet) == PacketReader::Frame::unframeable, "a Size of 0 passed over");
    } else {
        FUZZ_CHECK(frame == PacketReader::Frame::incomplete, "after the last packet: frame %d",
                   static_cast<int>(frame));
        FUZZ_CHECK(reader.next(packet) == PacketReader::Frame::incomplete, "something handed out twice");
    }
    return 0;
}
