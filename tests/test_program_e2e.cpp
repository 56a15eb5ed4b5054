// The real program in a temporary directory against a scripted simulator on
// 127.0.0.1: handshake, banner, greeting, and both ways it ends.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

const std::string SEPARATOR = "/msg ^3>>^7-----------------------------------------^3<<";

std::vector<std::string> read_greeting(SimPeer& sim) {
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i) {
        auto p = sim.next_packet(startup_timeout_ms());
        if (!p) break;
        EXPECT_EQ(p->size(), 68u);
        EXPECT_EQ((*p)[1], 13) << "greeting lines are IS_MST";
        lines.push_back(mst_text(*p));
    }
    return lines;
}

TEST(ProgramE2E, HandshakeBannerGreetingAndEndWhenTheSimulatorCloses) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect({{8, "secret"}, {14, "fb.example"}, {17, "www.example"}}, "0.7F", 9));
    EXPECT_EQ(to_hex(run.isi),
              to_hex(from_hex("2C 01 01 00 0000 2000 00 21 E803"
                              "73 65 63 72 65 74 00 00 00 00 00 00 00 00 00 00"      // "secret"
                              "5E 33 54 6F 76 65 6B 5E 37 44 45 56 00 00 00 00")));  // "^3Tovek^7DEV"
    EXPECT_EQ(read_greeting(run.sim), (std::vector<std::string>{
                                          SEPARATOR,
                                          "/msg ^1>> ^7Vistrelle by ^3Orvandel Tovek ^7 is activated",
                                          "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0",
                                          "/msg ^1>> ^7Our facebook is: ^7fb.example",
                                          "/msg ^1>> ^7Web page: ^3www.example",
                                          SEPARATOR,
                                      }));

    // Car information and other packets pass without reaction; keep-alives are answered.
    ASSERT_TRUE(run.sim.send(sim_packets::filler(38, 228)));
    ASSERT_TRUE(run.sim.send(sim_packets::tiny(0, 0)));
    auto answer = run.sim.next_packet(startup_timeout_ms());
    ASSERT_TRUE(answer);
    EXPECT_EQ(to_hex(*answer), "04 03 00 00");

    run.sim.close();
    auto status = run.addon.wait(startup_timeout_ms());
    ASSERT_TRUE(status) << "the program ends when the simulator closes the link";
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(lines_of(run.out()), (std::vector<std::string>{
                                       "",
                                       "",
                                       "*Facebook: Orvandel Tovek",
                                       "",
                                       "*Facebook from our team: Pelmar Team #1",
                                       "",
                                       "*Connected to LFS version: 0.7F, InSim created with the version: 9",
                                   }));
    EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{"*Failed to receive Live For Speed packages"});
}

TEST(ProgramE2E, GreetingCutsLongSettingsAndTakesPercentSignsAsText) {
    struct Case {
        std::string facebook, web, line4, line5, why;
    };
    const std::string fb32(32, 'f');
    const std::string web39(39, 'w');
    const Case cases[] = {
        {fb32, web39, "/msg ^1>> ^7Our facebook is: ^7" + fb32, "/msg ^1>> ^7Web page: ^3" + web39,
         "32 and 39 characters fill the 63 exactly"},
        {fb32 + "X", web39 + "Y", "/msg ^1>> ^7Our facebook is: ^7" + fb32, "/msg ^1>> ^7Web page: ^3" + web39,
         "one more character is cut"},
        {"100%s %d %n", "%s", "/msg ^1>> ^7Our facebook is: ^7100%s %d %n", "/msg ^1>> ^7Web page: ^3%s",
         "a percent sign is a plain character"},
    };
    for (const auto& c : cases) {
        AddonRun run;
        ASSERT_TRUE(run.start_and_connect({{14, c.facebook}, {17, c.web}})) << c.why;
        auto lines = read_greeting(run.sim);
        ASSERT_EQ(lines.size(), 6u) << c.why;
        EXPECT_EQ(lines[3], c.line4) << c.why;
        EXPECT_EQ(lines[4], c.line5) << c.why;
    }
}

TEST(ProgramE2E, VersionTextIsReadWithinItsEightBytes) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect({}, "ABCDEFGH", 65535));
    read_greeting(run.sim);
    run.sim.close();
    ASSERT_TRUE(run.addon.wait(startup_timeout_ms()));
    auto out = lines_of(run.out());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "*Connected to LFS version: ABCDEFGH, InSim created with the version: 65535");
}

TEST(ProgramE2E, NoSettingsFileFailsToConnect) {
    AddonRun run;
    ASSERT_TRUE(run.start(""));
    auto status = run.addon.wait(startup_timeout_ms());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(run.out(), "");
    auto err = lines_of(run.err());
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "*Failed to connect to Live For Speed");
    EXPECT_FALSE(run.sim.accept(100)) << "no packet reaches the simulator";
}

TEST(ProgramE2E, NothingListeningFailsToConnect) {
    std::uint16_t port;
    {
        SimPeer gone;
        port = gone.port();
    }
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(port)));
    auto status = run.addon.wait(startup_timeout_ms());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(lines_of(run.err()), (std::vector<std::string>{"(CInSim)Critical: Cannot connect",
                                                             "*Failed to connect to Live For Speed"}));
}

TEST(ProgramE2E, FirstPacketNotVersionGetsCloseRequestAndEnds) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port())));
    ASSERT_TRUE(run.sim.accept(startup_timeout_ms()));
    ASSERT_TRUE(run.sim.next_packet(startup_timeout_ms()));  // IS_ISI
    ASSERT_TRUE(run.sim.send(sim_packets::tiny(2, 0)));
    auto close_request = run.sim.next_packet(startup_timeout_ms());
    ASSERT_TRUE(close_request);
    EXPECT_EQ(to_hex(*close_request), "04 03 00 02");
    EXPECT_TRUE(run.sim.wait_closed(startup_timeout_ms()));
    auto status = run.addon.wait(startup_timeout_ms());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{"*Failed to connect to Live For Speed"});
}

TEST(ProgramE2E, SettingsWithCrLfLineEndsConnectTheSame) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port(), {{14, "crlf"}}, "\r\n")));
    ASSERT_TRUE(run.sim.accept(startup_timeout_ms()));
    ASSERT_TRUE(run.sim.next_packet(startup_timeout_ms()));
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
    auto lines = read_greeting(run.sim);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "/msg ^1>> ^7Our facebook is: ^7crlf");
}

}  // namespace
