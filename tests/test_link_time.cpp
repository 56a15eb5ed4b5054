// The link's rules of time, on a clock of the test's own (FakeLinkClock):
// the silence limit counted from the last byte, waits of at most 5 s, the
// last look at the socket before silence is declared, the connect limit,
// and the program's way out when the link goes dark. The socket is a real
// one on 127.0.0.1; only time is not: 70 s pass in a fraction of a second.
// The real program waits the same limits out in real time once, in
// tools/netns/run-dark-link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cinsim.h"
#include "e2e_support.h"
#include "fake_link_clock.h"
#include "full_listener.h"
#include "link_fixture.h"
#include "notify_socket.h"
#include "program.h"
#include "sim_peer.h"
#include "waits.h"

namespace {

using ms = std::chrono::milliseconds;
using std::chrono::seconds;

const char* const KEEP_ALIVE = "04 03 00 00";

const std::string SILENCE_LINE = "(CInSim)Nothing received from the simulator for 70 s\n";

// Fourteen waits of 5 s, then the last look with nothing left of the limit.
std::vector<ms> waits_of_a_silence() {
    std::vector<ms> waits(14, ms(5000));
    waits.push_back(ms(0));
    return waits;
}

// Holds the fake clock, made before the link that keeps time on it.
struct FakeClockHolder {
    FakeLinkClock clock;
};

// A link to the test's simulator side on 127.0.0.1, on the fake clock, with
// the limits the program ships with; open, its IS_ISI read, at time 0.
class LinkTime : protected FakeClockHolder, public LinkFixture {
protected:
    LinkTime() : LinkFixture(clock) {}

    // read_packet, with what it printed on standard error.
    int read_with_err(std::string& err) {
        testing::internal::CaptureStderr();
        const int result = insim.read_packet();
        err = testing::internal::GetCapturedStderr();
        return result;
    }

    // Has the simulator send `hex` when the link's clock reaches `when`.
    void send_at(ms when, const std::string& hex) {
        clock.at(when, [this, hex] { ASSERT_TRUE(sim.send(from_hex(hex))); });
    }
};

TEST_F(LinkTime, SilenceEndsTheLinkAfter70sInWaitsOf5sAndALastLook) {
    std::string err;
    EXPECT_EQ(read_with_err(err), -1);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(clock.read_waits, waits_of_a_silence());
    EXPECT_EQ(err, SILENCE_LINE);
    EXPECT_STREQ(insim.failure_cause(), "Nothing received from the simulator for 70 s");
    EXPECT_FALSE(sim.next_packet(50)) << "nothing is sent on the way out, not even a close request";
}

TEST_F(LinkTime, EveryByteStartsTheSilenceAgain) {
    send_at(seconds(30), KEEP_ALIVE);
    send_at(seconds(60), KEEP_ALIVE);
    send_at(seconds(100), "08");  // one byte of a packet that never becomes whole
    std::string err;
    EXPECT_EQ(read_with_err(err), -1);
    EXPECT_EQ(clock.time(), seconds(170)) << "70 s after the last byte, which came at 100 s";
    EXPECT_EQ(err, SILENCE_LINE);
    for (const char* when : {"30 s", "60 s"}) {
        auto answer = await_packet(sim, std::string("the answer to the keep-alive at ") + when);
        ASSERT_TRUE(answer);
        EXPECT_EQ(to_hex(*answer), KEEP_ALIVE);
    }
}

TEST_F(LinkTime, BytesThatWaitedWhileTheAddOnWasBusyCountFromTheirReading) {
    send_at(seconds(10), "0C 0B 00 00 00 00 01 01 5E 31 61 00");
    clock.advance(seconds(65));  // a start light, say: nothing is read meanwhile
    std::string err;
    ASSERT_EQ(read_with_err(err), 0);
    EXPECT_EQ(insim.packet_type(), 11);
    EXPECT_EQ(clock.time(), seconds(65)) << "the chat line waited in the socket";
    EXPECT_EQ(read_with_err(err), -1);
    EXPECT_EQ(clock.time(), seconds(135)) << "70 s after the chat line was read, not after it arrived";
    EXPECT_EQ(err, SILENCE_LINE);
}

// Bytes that arrive just as the limit runs out, after the link last looked
// for queued bytes: the wait with nothing left still looks at the socket.
TEST_F(LinkTime, TheSocketIsLookedAtOnceMoreBeforeSilenceIsDeclared) {
    send_at(seconds(70), "0C 0B 00 00 00 00 01 01 5E 31 61 00");
    std::string err;
    ASSERT_EQ(read_with_err(err), 0) << err;
    EXPECT_EQ(insim.packet_type(), 11);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(clock.read_waits, waits_of_a_silence());
    EXPECT_EQ(err, "");
}

TEST(LinkTimeHandshake, AVersionReplyThatNeverComesIsWaitedFor70sThenTheLinkIsClosed) {
    SimPeer sim;
    FakeLinkClock clock;
    CInSim insim{LINK_LIMITS, clock};
    IS_VER ver{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(insim.open_link("127.0.0.1", sim.port(), "x", "", &ver, '!', ISF_MCI, 1000), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), SILENCE_LINE);
    EXPECT_EQ(clock.time(), seconds(70));
    ASSERT_TRUE(await_connection(sim, "the connection, from the listen queue"));
    ASSERT_TRUE(await_packet(sim, "the IS_ISI"));
    auto close_request = await_packet(sim, "the close request");
    ASSERT_TRUE(close_request);
    EXPECT_EQ(to_hex(*close_request), "04 03 00 02");
    EXPECT_TRUE(await_closed(sim, "the socket closed after the close request", reply_limit_ms()));
}

TEST(LinkTimeHandshake, AConnectionNeverAnsweredIsGivenUpAfter10s) {
    FullListener listener;
    ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
    FakeLinkClock clock;
    CInSim insim{LINK_LIMITS, clock};
    testing::internal::CaptureStderr();
    EXPECT_EQ(insim.open_link("127.0.0.1", listener.port, "x", "", nullptr, '!', ISF_MCI, 1000), -1);
    const std::string cause = "No answer from 127.0.0.1 port " + std::to_string(listener.port) + " within 10 s";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "(CInSim)" + cause + "\n(CInSim)Critical: Cannot connect\n");
    EXPECT_EQ(clock.connect_waits, std::vector<ms>{seconds(10)});
    EXPECT_EQ(clock.time(), seconds(10));
    EXPECT_EQ(insim.failure_cause(), cause);
}

// The whole program on the fake clock: settings, link, greeting, loop, and
// its way out with the lines on standard error and the service manager told.
class ProgramTime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(notify.fd, 0);
        ASSERT_EQ(::setenv("NOTIFY_SOCKET", notify.name.c_str(), 1), 0);
        // The simulator takes the connection and answers the identification
        // as soon as the link is made.
        clock.at(ms(0), [this] {
            ASSERT_TRUE(sim.accept(reply_limit_ms()));
            ASSERT_TRUE(sim.send(sim_packets::ver("0.7F", 9)));
        });
    }
    void TearDown() override { ::unsetenv("NOTIFY_SOCKET"); }

    // Runs the program to its end; the light's pauses pass on the fake clock.
    int run(const std::map<int, std::string>& values = {}) {
        std::istringstream settings(settings_file(sim.port(), values));
        const LightTiming light_time{[this](int pause_ms) { clock.advance(ms(pause_ms)); }, [] { return 0; }};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run_program(insim, settings, light_time);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // The simulator sends `packet` when the clock reaches `when`; the time it
    // was sent is kept as the last byte's.
    void send_at(ms when, const Bytes& packet) {
        clock.at(when, [this, packet] {
            last_byte = clock.time();
            ASSERT_TRUE(sim.send(packet));
        });
    }

    TempDir dir;
    NotifySocket notify{dir.file("notify")};
    SimPeer sim;
    FakeLinkClock clock;
    CInSim insim{LINK_LIMITS, clock};
    std::string out;
    std::string err;
    ms last_byte{0};
};

TEST_F(ProgramTime, ASilentSimulatorEndsTheProgramAfter70sAndTheServiceIsToldWhy) {
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(err, SILENCE_LINE + "*Failed to receive Live For Speed packages\n");
    EXPECT_NE(out.find("*Connected to LFS version: 0.7F, InSim created with the version: 9\n"), std::string::npos);
    EXPECT_EQ(notify.next("the status once connected"), "READY=1\nSTATUS=Connected to LFS 0.7F, InSim 9");
    EXPECT_EQ(notify.next("the cause before the end"), "STATUS=Nothing received from the simulator for 70 s");
    ASSERT_TRUE(await_packet(sim, "the IS_ISI"));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(await_packet(sim, "greeting line " + std::to_string(i + 1)));
    EXPECT_FALSE(sim.next_packet(50)) << "nothing is sent on the way out, not even a close request";
}

// The simulator's own rhythm: a keep-alive every 30 s and nothing else, with
// a start light in the first gap during which nothing is read. Silence
// counted from the connection would end this link at 70 s.
TEST_F(ProgramTime, KeepAlivesEvery30sAndAQuietLightKeepTheLinkBeyond100s) {
    send_at(seconds(1), concat(sim_packets::ncn(1, "Mara", "Mara"), sim_packets::mso("^8!luz", 2, 1)));
    for (int second : {30, 60, 90}) send_at(seconds(second), from_hex(KEEP_ALIVE));
    send_at(seconds(101), sim_packets::mso("^8!fb", 2, 1));
    EXPECT_EQ(run({{14, "facebook.example/dark"}}), -1);
    EXPECT_GT(last_byte, seconds(101));
    EXPECT_EQ(clock.time(), last_byte + seconds(70)) << "the end comes 70 s after the last byte";
    EXPECT_EQ(err, SILENCE_LINE + "*Failed to receive Live For Speed packages\n");

    // IS_ISI, 6 greeting lines, 18 welcome packets, 28 of the light, three
    // keep-alive answers, the reply to !fb, and nothing after it.
    std::vector<Bytes> sent;
    while (auto p = sim.next_packet(100)) sent.push_back(*p);
    ASSERT_EQ(sent.size(), 1u + 6 + 18 + 28 + 3 + 1);
    for (std::size_t i = 53; i < 56; ++i) EXPECT_EQ(to_hex(sent[i]), KEEP_ALIVE) << "packet " << i + 1;
    EXPECT_EQ(mst_text(sent[56]), "/msg ^3>> ^7Our facebook is: ^7facebook.example/dark");
}

}  // namespace
