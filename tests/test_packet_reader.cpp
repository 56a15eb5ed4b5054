// The packet reader alone, with no socket: bytes fed in pieces as a stream
// brings them, packets handed out by their Size in bytes. Size in 4-byte
// units, and keep-alives, are the core's to tell apart and are proven there
// (test_link_core).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "packet_reader.h"
#include "sim_peer.h"

namespace {

using Frame = PacketReader::Frame;

// Feeds `bytes` to the reader as one piece.
void feed(PacketReader& reader, const Bytes& bytes) {
    // Asks for the room again for each piece, because the reader may move its bytes between calls
    // and an earlier pointer need not hold. The check comes before the copy, so a piece that is
    // too large is reported and not written past the end.
    const PacketReader::Space space = reader.space();
    ASSERT_LE(bytes.size(), space.size) << "a piece larger than the room offered";
    std::memcpy(space.at, bytes.data(), bytes.size());
    // The reader learns of the bytes only here. Before this call they are in its buffer but not
    // counted.
    reader.received(bytes.size());
}

// What the reader hands out for a stream fed in `pieces`, one word per call
// of next(): the packet's bytes in hex, "incomplete" or "unframeable". A
// piece is fed whenever the reader asks for bytes.
std::vector<std::string> frames_of(const std::vector<const char*>& pieces) {
    PacketReader reader;
    std::vector<std::string> seen;
    std::size_t fed = 0;
    for (int calls = 0; calls < 100; ++calls) {
        PacketView packet;
        const Frame frame = reader.next(packet);
        switch (frame) {
        case Frame::packet:
            seen.push_back(to_hex(Bytes(packet.bytes, packet.bytes + packet.size)));
            break;
        case Frame::unframeable:
            seen.push_back("unframeable");
            return seen;
        case Frame::incomplete:
            if (fed == pieces.size()) {
                seen.push_back("incomplete");
                return seen;
            }
            feed(reader, from_hex(pieces[fed++]));
            break;
        }
    }
    ADD_FAILURE() << "the reader never asked for more bytes";
    return seen;
}

// The frames are written in the words of frames_of(), with hex in lower case as to_hex() gives it,
// even where a piece uses capitals.
struct StreamCase {
    std::vector<const char*> pieces;
    std::vector<std::string> frames;
    const char* why;
};

// The byte after a whole packet is read as the next Size. In the case "06 26 00 00 01 02 07", Size
// 6 takes six bytes and leaves 07, which waits for the six bytes of the second piece to make a
// packet of 7.
TEST(PacketReader, CutsTheStreamByTheSizeByte) {
    const StreamCase cases[] = {
        {{}, {"incomplete"}, "nothing fed: nothing handed out"},
        {{"08 26 00 00 01 02 03 04"}, {"08 26 00 00 01 02 03 04", "incomplete"}, "one whole packet"},
        {{"08 26 00 00 01 02 03 04 05 12 00 00 09"},
         {"08 26 00 00 01 02 03 04", "05 12 00 00 09", "incomplete"},
         "two packets in one piece come out one by one"},
        {{"08", "26 00", "00 01 02 03", "04"}, {"08 26 00 00 01 02 03 04", "incomplete"},
         "a packet in pieces, the Size byte alone first, is handed out only when whole"},
        {{"08 26 00 00 01 02 03"}, {"incomplete"}, "one byte short: never handed out"},
        {{"06 26 00 00 01 02 07", "30 00 00 01 02 03"},
         {"06 26 00 00 01 02", "07 30 00 00 01 02 03", "incomplete"},
         "a packet that starts behind a whole one is completed by the next piece"},
        {{"00 03 00 00"}, {"unframeable"}, "a Size of 0 cannot be framed"},
        {{"04 26 00 00 00 03 00 00"}, {"04 26 00 00", "unframeable"}, "a Size of 0 after a packet"},
    };
    for (const auto& c : cases) EXPECT_EQ(frames_of(c.pieces), c.frames) << c.why;
}

TEST(PacketReader, ShortPacketsReadTheHeaderBytesTheyLackAsZero) {
    const StreamCase cases[] = {
        {{"01 0C 0B 09 05"}, {"01", "incomplete"}, "one byte: its own, and the 0C after it is not its type"},
        {{"02 12 0B 09"}, {"02 12", "incomplete"}, "two bytes keep their own type"},
    };
    for (const auto& c : cases) EXPECT_EQ(frames_of(c.pieces), c.frames) << c.why;

    PacketReader reader;
    feed(reader, from_hex("02 12 0B 09"));
    PacketView packet;
    ASSERT_EQ(reader.next(packet), Frame::packet);
    EXPECT_EQ(to_hex(Bytes(packet.bytes, packet.bytes + 4)), "02 12 00 00")
        << "the header bytes past the Size read as 0, not as the bytes that follow";
    EXPECT_EQ(packet.type(), 0x12);
}

TEST(PacketReader, LargestPacketsBackToBackFitWhateverThePieces) {
    // Five packets of 255 bytes, fed in pieces of 200: a packet is always
    // split, and the room offered always takes the next piece.
    Bytes stream;
    for (int i = 0; i < 5; ++i) {
        Bytes p = sim_packets::filler(static_cast<std::uint8_t>(100 + i), 255);
        stream.insert(stream.end(), p.begin(), p.end());
    }
    PacketReader reader;
    std::size_t fed = 0;
    std::vector<Bytes> out;
    while (out.size() < 5) {
        PacketView packet;
        const Frame frame = reader.next(packet);
        if (frame == Frame::packet) {
            out.emplace_back(packet.bytes, packet.bytes + packet.size);
            continue;
        }
        ASSERT_EQ(frame, Frame::incomplete);
        ASSERT_LT(fed, stream.size()) << "asked for more than the stream holds";
        const std::size_t n = std::min<std::size_t>(200, stream.size() - fed);
        ASSERT_NO_FATAL_FAILURE(feed(reader, Bytes(stream.begin() + fed, stream.begin() + fed + n)));
        fed += n;
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i], Bytes(stream.begin() + 255 * i, stream.begin() + 255 * (i + 1))) << "packet " << i + 1;
    }
}

}  // namespace
