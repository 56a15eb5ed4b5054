// The simulator's side's one framer (tools/simpeer/packet_framer.h), which
// SimPeer, the stand-in and the benchmark's link read through: byte streams
// fed in pieces, in both framings, read in place and by copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex.h"
#include "packet_framer.h"

namespace {

struct StreamCase {
    Framing framing;
    std::vector<std::string> pieces;   // fed one after the other, in hex
    std::vector<std::string> packets;  // handed out, in order
    std::string left;                  // bytes still pending at the end
    bool unframeable;                  // the pending bytes start with a Size of 0
    const char* why;
};

const StreamCase STREAMS[] = {
    {Framing::bytes, {"04 03 00 00"}, {"04 03 00 00"}, "", false, "one whole packet in one piece"},
    {Framing::bytes, {"08 2a 01", "00 ff 0a 00 00"}, {"08 2a 01 00 ff 0a 00 00"}, "", false,
     "a packet is handed out only once whole"},
    {Framing::bytes, {"08 2a 01 00 ff 0a 00"}, {}, "08 2a 01 00 ff 0a 00", false,
     "one byte short: nothing handed out, everything kept"},
    {Framing::bytes, {"04", "03", "00", "01 04 03 00 02"}, {"04 03 00 01", "04 03 00 02"}, "", false,
     "a byte at a time, then the last byte and the next packet together"},
    {Framing::bytes, {"04 03 00 01 06 0b"}, {"04 03 00 01"}, "06 0b", false,
     "a packet and the head of the next in one piece"},
    {Framing::bytes, {"04 03 00 01 00 03 00 00"}, {"04 03 00 01"}, "00 03 00 00", true,
     "a Size of 0 ends the framing; its bytes stay for whoever shows them"},
    {Framing::bytes, {"01 02 02"}, {"01", "02 02"}, "", false,
     "a Size below the header's 4 bytes is cut as it says: judging it is the reader's job"},
    {Framing::words, {"02 2a 01 00 ff 0a 00 00 01 03 00 00"}, {"02 2a 01 00 ff 0a 00 00", "01 03 00 00"}, "", false,
     "words: four times the Size byte, two packets in a single piece"},
    {Framing::words, {"02 2a 01 00", "ff 0a 00"}, {}, "02 2a 01 00 ff 0a 00", false,
     "words: the Size byte 2 waits for 8 bytes, not 2"},
    {Framing::words, {"00 03 00 00"}, {}, "00 03 00 00", true, "words: a Size of 0 cannot be framed either"},
};

// Feeds `c`'s pieces into a framer of `capacity` and takes every packet out
// after each piece, in place or by copy; the packets come back as hex.
std::vector<std::string> run_stream(const StreamCase& c, std::size_t capacity, bool in_place, PacketFramer& framer) {
    framer = PacketFramer(c.framing, capacity);
    std::vector<std::string> out;
    for (const std::string& piece : c.pieces) {
        const Bytes bytes = from_hex(piece);
        framer.feed(bytes.data(), bytes.size());
        if (in_place) {
            const std::uint8_t* packet = nullptr;
            std::size_t length = 0;
            while (framer.next(packet, length)) out.push_back(to_hex(Bytes(packet, packet + length)));
        } else {
            while (auto packet = framer.next_copy()) out.push_back(to_hex(*packet));
        }
    }
    return out;
}

TEST(PacketFramer, CutsStreamsFedInPiecesInBothFramings) {
    // A capacity of 2 makes every piece move the unread bytes or grow the
    // buffer; the default never does in these streams.
    for (const StreamCase& c : STREAMS) {
        for (const std::size_t capacity : {std::size_t{2}, std::size_t{1} << 16}) {
            for (const bool in_place : {true, false}) {
                PacketFramer framer;
                const auto packets = run_stream(c, capacity, in_place, framer);
                const std::string how = std::string(c.why) + (in_place ? " (in place" : " (copied") +
                                        ", capacity " + std::to_string(capacity) + ")";
                EXPECT_EQ(packets, c.packets) << how;
                EXPECT_EQ(to_hex(framer.pending_bytes()), c.left) << how;
                EXPECT_EQ(framer.pending(), from_hex(c.left).size()) << how;
                EXPECT_EQ(framer.unframeable(), c.unframeable) << how;
            }
        }
    }
}

// In place means the framer's own bytes: packets that arrived together sit
// one after the other, and stay there until more is fed.
TEST(PacketFramer, HandsOutPacketsInPlaceUntilMoreIsFed) {
    PacketFramer framer(Framing::bytes);
    const Bytes two = from_hex("04 03 00 01 08 0b 00 00 01 02 03 04");
    framer.feed(two.data(), two.size());
    const std::uint8_t* first = nullptr;
    const std::uint8_t* second = nullptr;
    std::size_t first_length = 0, second_length = 0;
    ASSERT_TRUE(framer.next(first, first_length));
    ASSERT_TRUE(framer.next(second, second_length));
    EXPECT_EQ(second, first + first_length);
    EXPECT_EQ(to_hex(Bytes(first, first + first_length)), "04 03 00 01");
    EXPECT_EQ(to_hex(Bytes(second, second + second_length)), "08 0b 00 00 01 02 03 04");
}

TEST(PacketFramer, ClearForgetsAStreamThatCouldNotBeFramed) {
    PacketFramer framer(Framing::bytes);
    const Bytes bad = from_hex("00 03 00 00");
    framer.feed(bad.data(), bad.size());
    ASSERT_TRUE(framer.unframeable());
    framer.clear();
    EXPECT_FALSE(framer.unframeable());
    EXPECT_EQ(framer.pending(), 0u);
    const Bytes good = from_hex("04 03 00 00");
    framer.feed(good.data(), good.size());
    const auto packet = framer.next_copy();
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(to_hex(*packet), "04 03 00 00");
}

TEST(PacketFramer, SizeByteAndLengthInBothFramings) {
    struct Case {
        Framing framing;
        std::size_t length;
        std::uint8_t size;
        const char* why;
    };
    const Case cases[] = {
        {Framing::bytes, 68, 68, "bytes: the length itself"},
        {Framing::words, 68, 17, "words: a quarter of it"},
        {Framing::words, 252, 63, "words: the longest packet"},
        {Framing::bytes, 252, 252, "bytes: the longest packet"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_byte(c.framing, c.length), c.size) << c.why;
        EXPECT_EQ(length_of_size(c.framing, c.size), c.length) << c.why;
    }
}

}  // namespace
