// The real program against a scripted simulator on 127.0.0.1: players joining
// the server bring up the welcome panel and the welcome lines.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

const std::string SEPARATOR = "/msg ^3>>^7-----------------------------------------^3<<";

// An IS_MST header, the line and a zero byte: the part of the 68 bytes that
// the simulator reads (the record is reused, so later bytes may hold the tail
// of an earlier line).
Bytes chat_line_head(const std::string& text) {
    Bytes b = from_hex("44 0D 00 00");
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

TEST(WelcomeE2E, EveryNamedNewConnectionGetsThePanelAndTheLinesAgain) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect(
        {{14, "fb.example/orv"}, {20, "Have fun, drive clean"}, {30, "Orvandel Ring"}, {33, "^2GO"}, {36, "S3"}}));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(await_packet(run.sim, "greeting line " + std::to_string(i + 1)));

    // A connection without a player name, some other packet, then two players,
    // all in one burst.
    Bytes burst = sim_packets::ncn(1, "host", "");
    burst = concat(burst, sim_packets::filler(38, 28));
    burst = concat(burst, sim_packets::ncn(2, "anna", "^1Anna"));
    burst = concat(burst, sim_packets::ncn(3, "bert", "Bert"));
    ASSERT_TRUE(run.sim.send(burst));

    std::vector<Bytes> packets;
    for (int i = 0; i < 36; ++i) {
        auto p = await_packet(run.sim, "packet " + std::to_string(i + 1) + " of 36 (two panels and their lines)");
        ASSERT_TRUE(p);
        packets.push_back(*p);
    }
    EXPECT_FALSE(run.sim.next_packet(500)) << "nothing beyond two panels and their lines";

    const Bytes expected[] = {
        from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00"),
        from_hex("0C 2D 01 FF 33 00 10 00 44 00 41 0F"),
        from_hex("0C 2D 01 FF 34 00 10 00 44 00 41 0F"),
        from_hex("0C 2D 01 FF 35 00 20 00 45 01 3F 0D"),
        from_hex("1C 2D 01 FF 36 00 20 00 45 01 3F 0D"
                 "5E 37 4F 72 76 61 6E 64 65 6C 20 52 69 6E 67 00"),  // "^7Orvandel Ring"
        from_hex("10 2D 01 FF 37 00 10 00 39 00 0B 07 5E 31 20 00"),
        from_hex("10 2D 01 FF 38 00 10 00 39 00 0B 07 5E 31 20 00"),
        from_hex("10 2D 01 FF 39 00 20 00 3A 01 09 05 5E 37 20 00"),
        from_hex("10 2D 01 FF 3A 00 10 00 85 00 0B 07 5E 31 20 00"),
        from_hex("14 2D 01 FF 3B 00 20 00 3A 01 09 05 5E 37 5E 32 47 4F 00 00"),  // "^7^2GO"
        from_hex("10 2D 01 FF 3C 00 20 00 86 01 09 05 5E 31 20 00"),
        from_hex("10 2D 01 FF 3D 00 20 00 86 01 09 05 5E 37 53 33"),  // "^7S3"
        chat_line_head(SEPARATOR),
        chat_line_head("/msg ^1>> ^7Welcome to ^3Orvandel Ring"),
        chat_line_head("/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0"),
        chat_line_head("/msg ^1>> ^7Our facebook is: ^3fb.example/orv"),
        chat_line_head("/msg ^1>> ^7Have fun, drive clean"),
        chat_line_head(SEPARATOR),
    };
    for (std::size_t i = 0; i < 18; ++i) {
        const Bytes& got = packets[i];
        if (i < 12) {
            EXPECT_EQ(to_hex(got), to_hex(expected[i])) << "button " << 50 + i;
        } else {
            ASSERT_EQ(got.size(), 68u) << "line " << i - 11;
            EXPECT_EQ(to_hex(Bytes(got.begin(), got.begin() + expected[i].size())), to_hex(expected[i]))
                << "line " << i - 11;
        }
        EXPECT_EQ(to_hex(packets[18 + i]), to_hex(got)) << "the second player's packet " << i + 1;
    }
}

}  // namespace
