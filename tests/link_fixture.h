// A live link on 127.0.0.1: our CInSim on one side, the scripted simulator on
// the other, both driven from the test's thread, on the machine's clock or
// one the test hands in. Packets the code under test
// sends are read back from the simulator side as the bytes on the wire.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "cinsim.h"
#include "program.h"
#include "sim_peer.h"
#include "waits.h"

class LinkFixture : public ::testing::Test {
protected:
    LinkFixture() : LinkFixture(monotonic_link_clock()) {}
    // The link keeps the shipped limits on `clock`, which outlives it.
    explicit LinkFixture(LinkClock& clock) : insim(LINK_LIMITS, clock) {}

    void SetUp() override {
        ASSERT_TRUE(sim.listening());
        // Without a version record open_link sends IS_ISI and returns at once;
        // the connection waits in the listen queue until accepted.
        ASSERT_EQ(insim.open_link("127.0.0.1", sim.port(), "test", "", nullptr, '!', 0, 0), 0);
        ASSERT_TRUE(await_connection(sim, "open_link to connect", reply_limit_ms()));
        auto isi = await_packet(sim, "the IS_ISI");
        ASSERT_TRUE(isi.has_value());
        ASSERT_EQ((*isi)[1], 1);
    }

    // Sends `packet` from the simulator and makes it the current packet.
    void deliver(const Bytes& packet) {
        ASSERT_TRUE(sim.send(packet));
        ASSERT_EQ(read("the packet " + to_hex(packet)), 0);
    }

    // read_packet, failing the test when it hands out nothing within the
    // limit; `what` names the packet awaited.
    int read(const std::string& what) { return read_packet_within(insim, sim, what); }

    // Every packet that arrives until the link has been quiet for `quiet_ms`.
    std::vector<Bytes> sent_packets(int quiet_ms = 200) {
        std::vector<Bytes> packets;
        while (auto p = sim.next_packet(quiet_ms)) packets.push_back(*p);
        return packets;
    }

    SimPeer sim;
    CInSim insim;
};
