// The benchmark's load tool: how it tells the two framings apart, its link
// over a socket (the cutting itself is the shared framer's, tested in
// test_packet_framer.cpp), the statistics it prints, and the stream of
// packets that the add-ons must ignore.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "addon_bench.h"
#include "bench_packets.h"
#include "framed_link.h"

namespace {

Bytes isi_with_version(std::uint8_t insim_version) {
    Bytes isi(44, 0);
    isi[0] = 44;
    isi[1] = 1;
    isi[8] = insim_version;
    return isi;
}

TEST(BenchFraming, IsiVersionDecidesTheFraming) {
    struct Case {
        std::uint8_t insim_version;
        Framing expected;
        const char* why;
    };
    const Case cases[] = {
        {0, Framing::bytes, "the add-on leaves InSimVer 0"},
        {8, Framing::bytes, "the last version that counted sizes in bytes"},
        {9, Framing::words, "the first version that counts sizes in units of 4"},
        {10, Framing::words, "the reference peer's version"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framing_of_isi(isi_with_version(c.insim_version).data()), c.expected) << c.why;
    }
}

TEST(BenchFraming, CommandIsWrittenInEachFraming) {
    // The "!fb" line as each add-on receives it: only the size byte differs.
    EXPECT_EQ(to_hex(bench_packets::command("!fb", Framing::bytes)), "10 0b 00 00 00 00 01 02 5e 37 21 66 62 00 00 00");
    EXPECT_EQ(to_hex(bench_packets::command("!fb", Framing::words)), "04 0b 00 00 00 00 01 02 5e 37 21 66 62 00 00 00");
}

class FramedLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    void TearDown() override {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void write_hex(const std::string& hex) {
        const Bytes b = from_hex(hex);
        ASSERT_EQ(::write(fds[1], b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    Bytes next(FramedLink& link, int timeout_ms = 1000) {
        std::size_t length = 0;
        const std::uint8_t* p = link.next(timeout_ms, length);
        return p == nullptr ? Bytes{} : Bytes(p, p + length);
    }
    int fds[2];
};

// Part of a packet when the time is up is no fault of the link: the rest,
// received later, completes it.
TEST_F(FramedLinkTest, ByteFramingWaitsForTheWholePacket) {
    FramedLink link(fds[0], Framing::bytes);
    write_hex("08 2a 01");
    EXPECT_TRUE(next(link, 50).empty());
    EXPECT_FALSE(link.broken());
    write_hex("00 ff 0a 00 00");
    EXPECT_EQ(to_hex(next(link)), "08 2a 01 00 ff 0a 00 00");
}

TEST_F(FramedLinkTest, ZeroSizeByteBreaksTheLink) {
    FramedLink link(fds[0], Framing::words);
    write_hex("00 03 00 00");
    EXPECT_TRUE(next(link).empty());
    EXPECT_TRUE(link.broken());
}

TEST_F(FramedLinkTest, PeerClosingBreaksTheLink) {
    FramedLink link(fds[0], Framing::bytes);
    ::shutdown(fds[1], SHUT_WR);
    EXPECT_TRUE(next(link).empty());
    EXPECT_TRUE(link.broken());
}

TEST(BenchSummary, MedianNearestRankP99AndMax) {
    struct Case {
        std::vector<double> samples;
        double median, p99, max;
        const char* why;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    const Case cases[] = {
        {{7}, 7, 7, 7, "one sample is every statistic"},
        {{2, 1}, 1.5, 2, 2, "an even count takes the middle two"},
        {hundred, 50.5, 99, 100, "rank ceil(0.99 n) of the sorted samples"},
        {{5, 1, 1000, 3}, 4, 1000, 1000, "with fewer than 100 samples p99 is the maximum"},
    };
    for (const Case& c : cases) {
        const Summary s = summarize(c.samples);
        ASSERT_TRUE(s.valid) << c.why;
        EXPECT_DOUBLE_EQ(s.median, c.median) << c.why;
        EXPECT_DOUBLE_EQ(s.p99, c.p99) << c.why;
        EXPECT_DOUBLE_EQ(s.max, c.max) << c.why;
    }
    EXPECT_FALSE(summarize({}).valid);
}

// Every flood packet must be one the add-ons ignore and frame cleanly in
// both framings: a multiple of 4 bytes from 4 to 252, never a chat line or a
// new connection, never a keep-alive (which would be answered).
TEST(BenchFlood, StreamHoldsOnlyIgnoredPacketsOfEveryFramedSize) {
    const std::size_t count = bench_packets::cycle_length() * 4;
    const Bytes as_bytes = bench_packets::ignored_stream(0, count, Framing::bytes);
    const Bytes as_words = bench_packets::ignored_stream(0, count, Framing::words);
    ASSERT_EQ(as_bytes.size(), as_words.size());
    std::size_t at = 0, packets = 0, car_info = 0, smallest = 255, largest = 0;
    while (at < as_bytes.size()) {
        const std::size_t length = as_bytes[at];
        ASSERT_GE(length, 4u);
        ASSERT_LE(length, 252u);
        ASSERT_EQ(length % 4, 0u);
        ASSERT_EQ(as_words[at], length / 4);
        const std::uint8_t type = as_bytes[at + 1];
        EXPECT_NE(type, 11) << "a chat line would be parsed as a command";
        EXPECT_NE(type, 18) << "a new connection would bring up the panel";
        if (type == bench_packets::TYPE_TINY) {
            EXPECT_NE(as_bytes[at + 3], 0) << "a keep-alive is answered";
        }
        if (type == bench_packets::TYPE_MCI) {
            EXPECT_EQ(length, 4u + 28u * as_bytes[at + 3]);
            ++car_info;
        }
        smallest = std::min(smallest, length);
        largest = std::max(largest, length);
        at += length;
        ++packets;
    }
    EXPECT_EQ(at, as_bytes.size());
    EXPECT_EQ(packets, count);
    EXPECT_EQ(smallest, 4u);
    EXPECT_EQ(largest, 252u);
    EXPECT_GT(car_info * 4, packets * 3) << "mostly car information";
}

}  // namespace
