// The link against a scripted simulator on 127.0.0.1: handshake bytes,
// framing, keep-alives, failures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "cinsim.h"
#include "link_fixture.h"
#include "program.h"
#include "sim_peer.h"
#include "waits.h"

namespace {

using namespace std::chrono_literals;

Bytes mso_bytes() { return from_hex("0C 0B 00 00 01 02 01 03 61 62 00 00"); }

// Runs the simulator's side of one open_link on a thread; `script` gets the
// IS_ISI and answers it.
struct Handshake {
    SimPeer sim;
    Bytes isi;
    std::thread side;

    template <typename Script>
    void run(Script script) {
        side = std::thread([this, script] {
            if (!await_connection(sim, "open_link to connect", reply_limit_ms())) return;
            if (auto p = await_packet(sim, "the IS_ISI")) isi = *p;
            script(sim);
        });
    }
    ~Handshake() {
        if (side.joinable()) side.join();
    }
};

struct IsiCase {
    const char* password;
    const char* name;
    const char* admin_hex;  // the 16 bytes at offset 12
    const char* name_hex;   // the 16 bytes at offset 28
    const char* why;
};

TEST(OpenLink, IdentificationBytes) {
    const IsiCase cases[] = {
        {"", "^3Tovek^7DEV", "00000000000000000000000000000000", "5E33546F76656B5E3744455600000000",
         "empty password: 16 zero bytes; a 12-character name and four zero bytes"},
        {"0123456789abcdef", "^3Tovek^7DEV", "30313233343536373839616263646566", "5E33546F76656B5E3744455600000000",
         "16-character password fills Admin with no zero byte"},
        {"0123456789abcdefXYZ", "ABCDEFGHIJKLMNOPQRST", "30313233343536373839616263646566",
         "4142434445464748494A4B4C4D4E4F00", "longer texts are cut: 16 for Admin, 15 and a zero for IName"},
    };
    for (const auto& c : cases) {
        Handshake h;
        h.run([](SimPeer& sim) { sim.send(sim_packets::ver("0.7F", 9)); });
        CInSim insim{LINK_LIMITS, monotonic_link_clock()};
        IS_VER ver{};
        ASSERT_EQ(insim.open_link("127.0.0.1", h.sim.port(), c.name, c.password, &ver, '!', ISF_MCI, 1000), 0) << c.why;
        h.side.join();
        const std::string hex = std::string("2C 01 01 00 0000 2000 00 21 E803") + c.admin_hex + c.name_hex;
        EXPECT_EQ(to_hex(h.isi), to_hex(from_hex(hex))) << c.why;
        EXPECT_STREQ(ver.Version, "0.7F");
        EXPECT_EQ(ver.InSimVer, 9);
    }
}

TEST(OpenLink, VersionReplyIsReadNoFurtherThanItsSize) {
    Handshake h;
    // A reply of 8 bytes, "0.7F" and nothing more, with a chat line right
    // behind it in the same piece: the chat line's bytes are not the reply's.
    h.run([](SimPeer& sim) { sim.send(from_hex("08 02 01 00 30 2E 37 46" "0C 0B 00 00 01 02 01 03 61 62 63 64")); });
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    IS_VER ver;
    std::memset(&ver, 0x55, sizeof ver);
    ASSERT_EQ(insim.open_link("127.0.0.1", h.sim.port(), "x", "", &ver, '!', ISF_MCI, 1000), 0);
    h.side.join();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ver);
    EXPECT_EQ(to_hex(Bytes(bytes, bytes + sizeof ver)),
              "08 02 01 00 30 2e 37 46 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(OpenLink, WithoutVersionRecordAsksForNothingAndReturnsAtOnce) {
    SimPeer sim;
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    // The simulator never answers: open_link must not wait for it.
    ASSERT_EQ(insim.open_link("127.0.0.1", sim.port(), "x", "", nullptr, '!', ISF_MCI, 1000), 0);
    ASSERT_TRUE(await_connection(sim, "open_link to connect", reply_limit_ms()));
    auto isi = await_packet(sim, "the IS_ISI");
    ASSERT_TRUE(isi);
    EXPECT_EQ((*isi)[2], 0) << "ReqI 0 when no version is asked for";
}

TEST(OpenLink, FirstPacketNotVersionGetsCloseRequestAndFails) {
    Handshake h;
    Bytes after;
    bool closed = false;
    h.run([&](SimPeer& sim) {
        sim.send(mso_bytes());
        if (auto p = await_packet(sim, "the close request")) after = *p;
        closed = await_closed(sim, "open_link to close the link after its close request", reply_limit_ms());
    });
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    IS_VER ver{};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(insim.open_link("127.0.0.1", h.sim.port(), "x", "", &ver, '!', ISF_MCI, 1000), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    h.side.join();
    EXPECT_EQ(to_hex(after), "04 03 00 02");
    EXPECT_TRUE(closed) << "the socket is closed after the close request";
    EXPECT_FALSE(insim.refused()) << "an answer, if not the awaited one, is no refusal";
}

TEST(OpenLink, KeepAliveBeforeVersionIsAnsweredAndSkipped) {
    Handshake h;
    Bytes answer;
    h.run([&](SimPeer& sim) {
        sim.send(sim_packets::tiny(0, 0));
        if (auto p = await_packet(sim, "the keep-alive answer")) answer = *p;
        sim.send(sim_packets::ver("0.7G", 0x1234));
    });
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    IS_VER ver{};
    EXPECT_EQ(insim.open_link("127.0.0.1", h.sim.port(), "x", "", &ver, '!', ISF_MCI, 1000), 0);
    h.side.join();
    EXPECT_EQ(to_hex(answer), "04 03 00 00");
    EXPECT_EQ(ver.InSimVer, 0x1234);
}

// The link says nothing of it on standard error; the program names the
// usual causes, which the link does not know.
TEST(OpenLink, SimulatorClosingBeforeVersionIsARefusal) {
    Handshake h;
    h.run([](SimPeer& sim) { sim.close(); });
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    IS_VER ver{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(insim.open_link("127.0.0.1", h.sim.port(), "x", "", &ver, '!', ISF_MCI, 1000), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(insim.refused());
}

struct NoLinkCase {
    const char* host;
    const char* lookup_line;  // before "Cannot connect", or nothing
    const char* why;
};

TEST(OpenLink, NobodyListeningReportsCannotConnectAndAHostThatIsNeitherSaysWhy) {
    std::uint16_t port;
    {
        SimPeer gone;
        port = gone.port();
    }
    // Every connect here fails on this machine: nothing listens on the port,
    // and a TCP connect to the broadcast address is refused locally.
    const NoLinkCase cases[] = {
        {"127.0.0.1", "", "a dotted address needs no lookup"},
        {"255.255.255.255", "", "the one dotted address that reads like bad text is still an address"},
        {"no..such.invalid", "(CInSim)Cannot resolve host \"no..such.invalid\": Name or service not known\n",
         "an empty label: refused by the resolver without asking a name server"},
        {"", "(CInSim)Cannot resolve host \"\": Name or service not known\n", "an empty host, as a missing file gives"},
    };
    for (const auto& c : cases) {
        CInSim insim{LINK_LIMITS, monotonic_link_clock()};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(insim.open_link(c.host, port, "x", "", nullptr, '!', ISF_MCI, 1000), -1) << c.why;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.why;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.lookup_line) + "(CInSim)Critical: Cannot connect\n")
            << c.why;
    }
}

TEST(OpenLink, LocalhostResolvesByName) {
    SimPeer sim;
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    EXPECT_EQ(insim.open_link("localhost", sim.port(), "x", "", nullptr, '!', ISF_MCI, 1000), 0);
    EXPECT_TRUE(await_connection(sim, "the connection to \"localhost\"", reply_limit_ms()));
}

TEST(CInSimState, NothingCurrentBeforeTheFirstPacket) {
    CInSim insim{LINK_LIMITS, monotonic_link_clock()};
    EXPECT_EQ(insim.packet_type(), 0);
    EXPECT_EQ(insim.packet_data(), nullptr);
}

using ReadPacket = LinkFixture;

TEST_F(ReadPacket, TwoPacketsInOneReceiveComeOutOneByOne) {
    Bytes both = mso_bytes();
    Bytes ncn = sim_packets::ncn(3, "user", "Player");
    both.insert(both.end(), ncn.begin(), ncn.end());
    ASSERT_TRUE(sim.send(both));
    sim.close();  // a second receive would now see the end of the stream
    ASSERT_EQ(read("the chat line"), 0);
    EXPECT_EQ(insim.packet_type(), 11);
    ASSERT_EQ(read("the IS_NCN, already whole in the buffer"), 0);
    EXPECT_EQ(insim.packet_type(), 18);
    EXPECT_EQ(std::memcmp(insim.packet_data(), ncn.data(), ncn.size()), 0);
    EXPECT_EQ(read("the end of the stream"), -2);
}

TEST_F(ReadPacket, PacketInPiecesIsHandedOutWhenWhole) {
    Bytes packet = sim_packets::filler(77, 200);
    std::thread sender([&] {
        // Pieces: the Size byte alone, the type, most of the body, all but the last byte, the last.
        const std::size_t cuts[] = {0, 1, 2, 100, 199, 200};
        for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
            sim.send(packet.data() + cuts[i], cuts[i + 1] - cuts[i]);
            std::this_thread::sleep_for(30ms);
        }
    });
    const int result = read("the packet of 200 bytes sent in pieces");
    sender.join();
    ASSERT_EQ(result, 0);
    EXPECT_EQ(insim.packet_type(), 77);
    EXPECT_EQ(std::memcmp(insim.packet_data(), packet.data(), packet.size()), 0);
}

TEST_F(ReadPacket, KeepAlivesAreAnsweredAndNeverHandedOut) {
    Bytes stream = sim_packets::tiny(0, 0);
    for (auto b : sim_packets::tiny(0, 7)) stream.push_back(b);
    for (auto b : sim_packets::tiny(2, 0)) stream.push_back(b);
    ASSERT_TRUE(sim.send(stream));
    ASSERT_EQ(read("the IS_TINY after two keep-alives"), 0);
    EXPECT_EQ(to_hex(Bytes(insim.packet_data(), insim.packet_data() + 4)), "04 03 00 02")
        << "a tiny with another subtype is handed out";
    auto answers = sent_packets();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(to_hex(answers[0]), "04 03 00 00");
    EXPECT_EQ(to_hex(answers[1]), "04 03 00 00") << "answered whatever its ReqI";
}

TEST_F(ReadPacket, SimulatorClosingGivesMinusTwo) {
    deliver(mso_bytes());
    sim.close();
    EXPECT_EQ(read("the end of the stream"), -2);
    EXPECT_EQ(insim.packet_type(), 11) << "the current packet stays the one handed out before";
}

TEST_F(ReadPacket, ResetByPeerIsAnError) {
    deliver(mso_bytes());
    sim.reset();
    EXPECT_EQ(read("the failure after a reset"), -1);
}

using WritePacket = LinkFixture;

struct SentSizeCase {
    const char* record;  // as built, Size first
    const char* wire;    // what goes out
    const char* why;
};

TEST_F(WritePacket, SendsTheRecordsSizeBytesAsTheyAre) {
    const SentSizeCase cases[] = {
        {"08 2A 01 00 FF 0A 00 00", "08 2a 01 00 ff 0a 00 00", "a deletion, whole"},
        {"0C 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00", "0c 2d 01 ff 0a 00 10 00 96 82 32 05",
         "a button's Size is its builder's: no size rule is applied on the way out"},
        {"04 03 00 02 99 99", "04 03 00 02", "bytes past the Size stay home"},
    };
    for (const auto& c : cases) {
        IS_BTN record;  // room for the largest record of the table
        std::memset(&record, 0, sizeof record);
        const Bytes bytes = from_hex(c.record);
        std::memcpy(&record, bytes.data(), bytes.size());
        ASSERT_EQ(insim.write_packet(&record), 0) << c.why;
        auto sent = await_packet(sim, c.why);
        ASSERT_TRUE(sent) << c.why;
        EXPECT_EQ(to_hex(*sent), c.wire) << c.why;
    }
}

TEST_F(WritePacket, SendingToAVanishedSimulatorFailsWithoutKillingTheProcess) {
    sim.reset();
    IS_TINY tiny{4, 3, 0, 0};
    int result = 0;
    // The first sends may still be buffered; the reset shows within a few.
    for (int i = 0; i < 100 && result == 0; ++i) {
        result = insim.write_packet(&tiny);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(insim.write_packet(&tiny), -1) << "the lock is released after a failed send";
}

TEST_F(WritePacket, CloseLinkSendsTheCloseRequest) {
    EXPECT_EQ(insim.close_link(), 0);
    auto sent = await_packet(sim, "the close request");
    ASSERT_TRUE(sent);
    EXPECT_EQ(to_hex(*sent), "04 03 00 02");
    EXPECT_TRUE(await_closed(sim, "close_link to close the socket", reply_limit_ms()));
}

}  // namespace
