// Packets shorter than the 4-byte header, as a faulty or hostile peer may
// send them: they are framed by their Size like any other, but the header
// bytes they lack are never taken from the packet handed out before.
#include <gtest/gtest.h>

#include "link_fixture.h"

namespace {

using ShortPackets = LinkFixture;

struct ShortCase {
    const char* bytes;    // the short packet, sent right after a chat line
    std::uint8_t type;    // what packet_type gives for it
    const char* why;
};

TEST_F(ShortPackets, LackingHeaderBytesReadAsZero) {
    const ShortCase cases[] = {
        {"01", 0, "one byte: no type of its own, so none, and no data"},
        {"02 12", 18, "two bytes keep their own type; ReqI and the fourth byte read as 0"},
        {"03 03 07", 3, "three bytes of type 3 are handed out: too short to be a keep-alive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes) + ": " + c.why);
        // The chat line before it leaves 0B and non-zero bytes in the header.
        deliver(from_hex("0C 0B 09 05 01 02 01 03 61 62 00 00"));
        ASSERT_EQ(insim.packet_type(), TYPE_MSO);
        const Bytes short_packet = from_hex(c.bytes);
        ASSERT_TRUE(sim.send(short_packet));
        ASSERT_EQ(read("the short packet " + std::string(c.bytes)), 0);
        EXPECT_EQ(insim.packet_type(), c.type);
        const unsigned char* data = insim.packet_data();
        if (c.type == 0) {
            EXPECT_EQ(data, nullptr);
        } else {
            ASSERT_NE(data, nullptr);
            Bytes header(data, data + 4);
            Bytes want = short_packet;
            want.resize(4, 0);
            EXPECT_EQ(to_hex(header), to_hex(want));
        }
        EXPECT_TRUE(sent_packets(100).empty()) << "nothing is answered";
    }
}

TEST_F(ShortPackets, StreamGoesOnAfterThem) {
    ASSERT_TRUE(sim.send(from_hex("01 01 02 0B 04 03 00 00 08 26 00 00 01 02 03 04")));
    // 01, 01 and 02 0B are handed out; the keep-alive is answered in between.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(read("short packet " + std::to_string(i + 1)), 0);
    ASSERT_EQ(read("the packet of type 38 after the keep-alive"), 0);
    EXPECT_EQ(insim.packet_type(), 38);
    EXPECT_EQ(insim.packet_data()[7], 4);
    auto sent = sent_packets(100);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(to_hex(sent[0]), "04 03 00 00");
}

}  // namespace
