// The real program's socket code against a scripted simulator on 127.0.0.1:
// a host name through the resolver, and packets cut across receives and packed
// into one. Here one platform's sockets can differ from another's, so the
// Windows build runs these too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e_support.h"

namespace {

// IS_VER: Size 20, Type 2, ReqI 1, Version "0.7F", Product "S3", InSimVer 9.
const char* const VERSION_REPLY = "14 02 01 00  30 2E 37 46 00 00 00 00  53 33 00 00 00 00  09 00";
const char* const KEEP_ALIVE = "04 03 00 00";
const std::string VERSION_LINE = "*Connected to LFS version: 0.7F, InSim created with the version: 9";

void read_greeting(SimPeer& sim) {
    for (int i = 0; i < 6; ++i) {
        auto line = await_packet(sim, "greeting line " + std::to_string(i + 1));
        ASSERT_TRUE(line);
        ASSERT_EQ(line->size(), 68u);
        EXPECT_EQ((*line)[1], 13) << "greeting line " << i + 1 << " is an IS_MST";
    }
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(LinkE2E, HostNameGoesThroughTheResolver) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port(), {{2, "localhost"}})));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect to \"localhost\", which resolves to 127.0.0.1"));
    auto isi = await_packet(run.sim, "the IS_ISI", startup_timeout_ms());
    ASSERT_TRUE(isi);
    EXPECT_EQ(to_hex(Bytes(isi->begin(), isi->begin() + 4)), "2c 01 01 00");
    ASSERT_TRUE(run.sim.send(from_hex(VERSION_REPLY)));
    read_greeting(run.sim);
    run.sim.close();
    ASSERT_EQ(await_exit(run.addon, "the program\'s exit after the simulator closed the link"), 255);
    auto out = lines_of(run.out());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), VERSION_LINE);
}

TEST(LinkE2E, PacketsCutAcrossReceivesAndPackedIntoOne) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port())));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));

    // The version reply in three pieces, the first of them its Size byte
    // alone; the last piece also carries a keep-alive with a request id, a
    // packet of the largest size and a second keep-alive.
    const Bytes reply = from_hex(VERSION_REPLY);
    ASSERT_TRUE(run.sim.send(Bytes(reply.begin(), reply.begin() + 1)));
    sleep_ms(150);
    ASSERT_TRUE(run.sim.send(Bytes(reply.begin() + 1, reply.begin() + 11)));
    sleep_ms(150);
    Bytes rest(reply.begin() + 11, reply.end());
    for (const Bytes& more : {from_hex("04 03 07 00"), sim_packets::filler(38, 255), from_hex(KEEP_ALIVE)}) {
        rest.insert(rest.end(), more.begin(), more.end());
    }
    ASSERT_TRUE(run.sim.send(rest));

    read_greeting(run.sim);
    for (int i = 0; i < 2; ++i) {
        auto answer = await_packet(run.sim, "keep-alive answer " + std::to_string(i + 1));
        ASSERT_TRUE(answer);
        EXPECT_EQ(to_hex(*answer), to_hex(from_hex(KEEP_ALIVE))) << "keep-alive answer " << i + 1;
    }
    EXPECT_FALSE(run.sim.next_packet(300)) << "the large packet gets no reaction";

    run.sim.close();
    ASSERT_EQ(await_exit(run.addon, "the program\'s exit after the simulator closed the link"), 255);
    auto out = lines_of(run.out());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), VERSION_LINE) << "the reply put together from its pieces";
}

}  // namespace
