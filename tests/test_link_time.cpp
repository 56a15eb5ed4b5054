// The link's rules of time on CInSim, in memory: a FakeTransport on a
// FakeClock, on which 70 s pass at once. The silence limit counted from the
// last byte, waits of at most 5 s, the last look before silence is
// declared, the connect limit, a version reply that never comes; and the
// whole program's way out when the link goes dark, with its lines and its
// service status, and a start light whose pauses pass on the same clock.
// The real program waits the same limits out in real time once, in
// tools/netns/run-dark-link.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fake_link.h"
#include "notify_socket.h"
#include "program.h"
#include "sim_peer.h"
#include "waits.h"

namespace {

using ms = std::chrono::milliseconds;
using std::chrono::seconds;

const char* const KEEP_ALIVE = "04 03 00 00";
const char* const MSO_HEX = "0C 0B 00 00 00 00 01 01 5E 31 61 00";

const std::string SILENCE_LINE = "(CInSim)Nothing received from 127.0.0.1 port 29999 for 70 s\n";

// Fourteen waits of 5 s, then the last look with nothing left of the limit.
std::vector<ms> waits_of_a_silence() {
    std::vector<ms> waits(14, ms(5000));
    waits.push_back(ms(0));
    return waits;
}

// The link's lines for its last report, as the program prints them.
std::string err_lines(const CInSim& insim) {
    std::ostringstream out;
    std::ostringstream err;
    print_link_lines(insim.report(), out, err, "line 5 of orvandel.tovek");
    return err.str();
}

class LinkTime : public FakeLink {
protected:
    void SetUp() override { open(); }
};

TEST_F(LinkTime, SilenceEndsTheLinkAfter70sInWaitsOf5sAndALastLook) {
    EXPECT_EQ(insim.read_packet(), -1);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(transport.receive_limits, waits_of_a_silence());
    EXPECT_EQ(insim.report().fault, LinkFault::silence);
    EXPECT_EQ(err_lines(insim), SILENCE_LINE);
    EXPECT_TRUE(transport.sent.empty()) << "nothing is sent on the way out, not even a close request";
    EXPECT_TRUE(transport.holds) << "the link is not closed on that way out";
}

TEST_F(LinkTime, BytesThatWaitedWhileTheAddOnWasBusyCountFromTheirReading) {
    transport.deliver_at(seconds(10), "0C 0B 00 00 00 00 01 01 5E 31 61 00");
    clock.advance(seconds(65));  // a start light, say: nothing is read meanwhile
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(insim.packet_type(), 11);
    EXPECT_EQ(clock.time(), seconds(65)) << "the chat line waited in the socket";
    EXPECT_EQ(insim.read_packet(), -1);
    EXPECT_EQ(clock.time(), seconds(135)) << "70 s after the chat line was read, not after it arrived";
    EXPECT_EQ(err_lines(insim), SILENCE_LINE);
}

// Bytes that arrive just as the limit runs out, after the link last looked
// for them: the wait with nothing left still looks.
TEST_F(LinkTime, TheSocketIsLookedAtOnceMoreBeforeSilenceIsDeclared) {
    transport.deliver_at(seconds(70), "0C 0B 00 00 00 00 01 01 5E 31 61 00");
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(insim.packet_type(), 11);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(transport.receive_limits, waits_of_a_silence());
    EXPECT_EQ(insim.report().fault, LinkFault::none);
}

using LinkTimeHandshake = FakeLink;

TEST_F(LinkTimeHandshake, AVersionReplyThatNeverComesIsWaitedFor70sThenTheLinkIsClosed) {
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    EXPECT_EQ(err_lines(insim), SILENCE_LINE);
    EXPECT_EQ(clock.time(), seconds(70));
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0][1], TYPE_ISI);
    EXPECT_EQ(to_hex(transport.sent[1]), "04 03 00 02") << "the close request";
    EXPECT_FALSE(transport.holds) << "the connection closed after the close request";
}

TEST_F(LinkTimeHandshake, AConnectionNeverAnsweredIsGivenUpAfterTheConnectLimit) {
    transport.next_connect = LinkFault::no_answer;
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    EXPECT_EQ(transport.connect_limits, std::vector<ms>{seconds(10)});
    EXPECT_EQ(clock.time(), seconds(10));
    EXPECT_EQ(err_lines(insim), "(CInSim)No answer from 127.0.0.1 port 29999 within 10 s\n"
                                "(CInSim)Critical: Cannot connect\n");
    EXPECT_TRUE(transport.sent.empty());
}

const std::string STALL_LINE = "(CInSim)Nothing could be sent to 127.0.0.1 port 29999 for 70 s\n";

// A simulator that stops taking bytes as the add-on sends an 8-byte
// deletion, and then takes them as the case says.
struct SendCase {
    std::vector<std::pair<ms, std::size_t>> reads;  // when, and how many bytes it takes then
    bool stalled;
    ms sent_by;  // when write_packet returns
    const char* why;
};

TEST_F(LinkTime, ASendThatMovesNoByteFor70sEndsTheLinkAndOneThatMovesKeepsIt) {
    const std::size_t all = FakeTransport::EVERYTHING;
    const SendCase cases[] = {
        {{}, true, seconds(70), "no byte for 70 s: the send fails and the link is over"},
        {{{seconds(60), 1}, {seconds(120), 1}, {seconds(180), 1}, {seconds(240), 1}, {seconds(300), 1},
          {seconds(360), 1}, {seconds(420), 1}, {seconds(480), 1}},
         false, seconds(480), "a byte a minute: each starts the 70 s again, and the packet goes out whole"},
        {{{seconds(40), all}}, false, seconds(40), "a pause of 40 s, then it reads everything"},
        {{{seconds(69), 3}, {seconds(138), all}}, false, seconds(138), "3 bytes just in time, then the rest"},
        {{{seconds(70), all}}, false, seconds(70),
         "room just as the limit runs out, after the last wait began: the last try takes it"},
    };
    for (const auto& c : cases) {
        transport.sent.clear();
        open();
        transport.send_limits.clear();
        transport.stop_reading();
        for (const auto& [when, count] : c.reads) transport.read_at(clock.time() + when, count);
        const ms began = clock.time();
        transport.deliver_at(began + c.sent_by, MSO_HEX);  // the simulator still talks
        const IS_BFN bfn{sizeof(IS_BFN), TYPE_BFN, 1, 0, 255, 10, 0, 0};
        EXPECT_EQ(insim.write_packet(&bfn), c.stalled ? -1 : 0) << c.why;
        EXPECT_EQ(clock.time() - began, c.sent_by) << c.why;
        for (const ms limit : transport.send_limits) EXPECT_LE(limit, seconds(5)) << c.why << ": no wait over 5 s";
        if (!c.stalled) {
            ASSERT_EQ(transport.sent.size(), 1u) << c.why;
            EXPECT_EQ(to_hex(transport.sent[0]), "08 2a 01 00 ff 0a 00 00") << c.why << ": whole, in order";
            EXPECT_EQ(insim.read_packet(), 0) << c.why << ": the link goes on";
            EXPECT_EQ(insim.packet_type(), 11) << c.why;
            continue;
        }
        std::vector<ms> tries(14, seconds(5));
        tries.push_back(ms(0));
        EXPECT_EQ(transport.send_limits, tries) << c.why << ": waits of 5 s up to the limit, then a last try";
        EXPECT_TRUE(transport.sent.empty()) << c.why;
        EXPECT_EQ(insim.write_packet(&bfn), -1) << c.why << ": the next send fails";
        EXPECT_EQ(clock.time() - began, c.sent_by) << c.why << ": at once";
        EXPECT_EQ(transport.send_limits.size(), 15u) << c.why << ": without touching the socket";
        EXPECT_EQ(insim.read_packet(), -1) << c.why << ": the next read fails, though a packet waits";
        EXPECT_EQ(insim.report().fault, LinkFault::send_stalled) << c.why;
        EXPECT_EQ(err_lines(insim), STALL_LINE) << c.why;
    }
}

// The answer to a keep-alive is a send like any other.
TEST_F(LinkTime, AKeepAliveWhoseAnswerCannotGoOutFor70sEndsTheRead) {
    transport.stop_reading();
    transport.deliver_at(seconds(10), KEEP_ALIVE);
    EXPECT_EQ(insim.read_packet(), -1);
    EXPECT_EQ(clock.time(), seconds(80));
    EXPECT_EQ(insim.report().fault, LinkFault::send_stalled);
    EXPECT_EQ(err_lines(insim), STALL_LINE);
}

// The whole program on the fake clock: settings, link, greeting, loop, and
// its way out with the lines on standard error and the service manager told.
class ProgramTime : public FakeLink {
protected:
    void SetUp() override {
        ASSERT_GE(notify.fd, 0);
        ASSERT_EQ(::setenv("NOTIFY_SOCKET", notify.name.c_str(), 1), 0);
        // The simulator answers the identification as soon as the link is made.
        transport.deliver_at(ms(0), sim_packets::ver("0.7F", 9));
    }
    void TearDown() override { ::unsetenv("NOTIFY_SOCKET"); }

    // Runs the program to its end; the light's pauses pass on the same clock.
    int run(const std::map<int, std::string>& values = {}, const std::string& below = "") {
        std::istringstream settings(settings_file(29999, values) + below);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run_program(insim, settings, clock, [] { return 0; });
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // The simulator sends `packet` when the clock reaches `when`; the time it
    // was sent is kept as the last byte's.
    void send_at(ms when, const Bytes& packet) {
        clock.at(when, [this, packet] {
            last_byte = clock.time();
            transport.deliver(packet);
        });
    }

    TempDir dir;
    NotifySocket notify{dir.file("notify")};
    std::string out;
    std::string err;
    ms last_byte{0};
};

// The socket library that does not start: the one line of the link on
// standard output, and no line of its own on standard error.
TEST_F(ProgramTime, ASocketLibraryThatCannotStartSaysSoOnStandardOutput) {
    transport.next_connect = LinkFault::no_socket_library;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(out, "(CInSim)Critical: Cannot create socket\n");
    EXPECT_EQ(err, "*Failed to connect to Live For Speed\n");
    EXPECT_TRUE(transport.sent.empty());
}

// A refused connect names the address, the port, the reason and what to do.
TEST_F(ProgramTime, ARefusedConnectNamesWhereAndWhyAndWhatToDo) {
    transport.next_connect = LinkFault::connect_refused;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "(CInSim)Critical: Cannot connect\n"
                   "(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused. Nothing listens there: "
                   "start InSim on that port in the simulator (/insim 29999) and check that line 5 of "
                   "orvandel.tovek names it.\n"
                   "*Failed to connect to Live For Speed\n");
}

TEST_F(ProgramTime, ASilentSimulatorEndsTheProgramAfter70sAndTheServiceIsToldWhy) {
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(clock.time(), seconds(70));
    EXPECT_EQ(err, SILENCE_LINE + "*Failed to receive Live For Speed packages\n");
    EXPECT_NE(out.find("*Connected to LFS version: 0.7F, InSim created with the version: 9\n"), std::string::npos);
    EXPECT_EQ(notify.next("the status once connected"), "READY=1\nSTATUS=Connected to LFS 0.7F, InSim 9");
    EXPECT_EQ(notify.next("the cause before the end"), "STATUS=Nothing received from 127.0.0.1 port 29999 for 70 s");
    ASSERT_EQ(transport.sent.size(), 1u + 6) << "the IS_ISI and six greeting lines, then nothing on the way out";
}

// The simulator's own rhythm: a keep-alive every 30 s and nothing else, with
// a start light in the first gap during which nothing is read. Silence
// counted from the connection would end this link at 70 s.
TEST_F(ProgramTime, KeepAlivesEvery30sAndAQuietLightKeepTheLinkBeyond100s) {
    send_at(seconds(1), concat(sim_packets::ncn(1, "Mara", "Mara"), sim_packets::mso("^8!luz", 2, 1)));
    for (int second : {30, 60, 90}) send_at(seconds(second), from_hex(KEEP_ALIVE));
    send_at(seconds(101), sim_packets::mso("^8!fb", 2, 1));
    EXPECT_EQ(run({{14, "facebook.example/dark"}}), -1);
    EXPECT_GT(last_byte, seconds(101) - ms(1));
    EXPECT_EQ(clock.time(), last_byte + seconds(70)) << "the end comes 70 s after the last byte";
    EXPECT_EQ(err, SILENCE_LINE + "*Failed to receive Live For Speed packages\n");

    // IS_ISI, 6 greeting lines, 18 welcome packets, 28 of the light, three
    // keep-alive answers, the reply to !fb, and nothing after it.
    const std::vector<Bytes>& sent = transport.sent;
    ASSERT_EQ(sent.size(), 1u + 6 + 18 + 28 + 3 + 1);
    for (std::size_t i = 53; i < 56; ++i) EXPECT_EQ(to_hex(sent[i]), KEEP_ALIVE) << "packet " << i + 1;
    EXPECT_EQ(mst_text(sent[56]), "/msg ^3>> ^7Our facebook is: ^7facebook.example/dark");
}

// The simulator stops reading just as the third yellow lamp goes out, 10 s
// in: that send waits out the 70 s and fails; the light goes on with its
// pauses as they were, its remaining sends fail without a wait, and the
// program ends at the next read with the cause.
TEST_F(ProgramTime, AStartLightWhoseSendStallsKeepsItsPausesAndTheProgramEndsAtTheNextRead) {
    send_at(seconds(1), concat(sim_packets::ncn(1, "Mara", "Mara"), sim_packets::mso("^8!luz", 2, 1)));
    clock.at(seconds(10), [this] { transport.stop_reading(); });
    send_at(seconds(30), from_hex(KEEP_ALIVE));  // waits, unread, in the socket
    EXPECT_EQ(run(), -1);
    // 10 s, 70 s of the stalled send, then the green delay (3.301 s with a
    // draw of 0) and the 5 s it is shown.
    EXPECT_EQ(clock.time(), seconds(80) + ms(3301) + seconds(5)) << "the light's pauses after the stall as always";
    EXPECT_EQ(err, STALL_LINE + "*Failed to receive Live For Speed packages\n");
    EXPECT_EQ(notify.next("the status once connected"), "READY=1\nSTATUS=Connected to LFS 0.7F, InSim 9");
    EXPECT_EQ(notify.next("the cause before the end"), "STATUS=Nothing could be sent to 127.0.0.1 port 29999 for 70 s");
    // IS_ISI, 6 greeting lines, 18 welcome packets, the light's chat line,
    // and the light up to its second yellow lamp: its frame of 5 buttons, 4
    // lamps, the frame again, 2 lamps.
    ASSERT_EQ(transport.sent.size(), 1u + 6 + 18 + 1 + 5 + 4 + 5 + 2);
    EXPECT_EQ(transport.moved_at.back(), seconds(9)) << "the second yellow lamp, the last byte out";
    EXPECT_EQ(transport.send_limits.size(), transport.sent.size() + 15)
        << "one call for each packet sent, 14 waits of 5 s and a last try for the third lamp, none after the stall";
}

// With the track's lights on, the link identifies as version 8 and the
// lights are given back once, after the version reply and before the
// greeting; with them off, nothing of the kind goes out.
TEST_F(ProgramTime, TheTrackLightsSettingChangesTheIdentificationAndGivesTheLightsBackFirst) {
    struct Case {
        const char* below;
        const char* insim_version;  // byte 8 of the IS_ISI
        const char* second_packet;  // right after the IS_ISI
        const char* why;
    };
    const Case cases[] = {
        {"", "00", "44 0d 00 00 2f 6d 73 67", "no line: off, the first greeting line follows the IS_ISI"},
        {"track_lights = off\n", "00", "44 0d 00 00 2f 6d 73 67", "off as written"},
        {"track_lights = main\n", "08", "08 3c 00 00 04 00 00 00", "main: version 8, then RESET"},
        {"track_lights = layout 7\n", "08", "08 3c 00 00 04 00 00 00", "a layout group: the same RESET"},
    };
    for (const auto& c : cases) {
        transport.sent.clear();
        transport.deliver_at(clock.time(), sim_packets::ver("0.7F", 9));
        EXPECT_EQ(run({}, c.below), -1) << c.why;
        ASSERT_GE(transport.sent.size(), 2u) << c.why;
        EXPECT_EQ(to_hex(Bytes(transport.sent[0].begin() + 8, transport.sent[0].begin() + 9)), c.insim_version)
            << c.why;
        EXPECT_EQ(to_hex(Bytes(transport.sent[1].begin(), transport.sent[1].begin() + 8)), c.second_packet) << c.why;
        const std::size_t greeting = std::string(c.insim_version) == "08" ? 2 : 1;
        ASSERT_EQ(transport.sent.size(), greeting + 6) << c.why << ": the greeting, then nothing";
    }
}

// With light_from = admins the add-on asks for every connection once, right
// after the greeting: IS_TINY, ReqI non-zero, SubT 13. With no line, or
// anyone, nothing follows the greeting, as always.
TEST_F(ProgramTime, LightFromAdminsAsksForEveryConnectionRightAfterTheGreeting) {
    struct Case {
        const char* below;
        const char* after_greeting;  // "" when nothing follows it
        const char* why;
    };
    const Case cases[] = {
        {"", "", "no line: everyone starts the light, nothing is asked"},
        {"light_from = anyone\n", "", "anyone as written: the same"},
        {"light_from = admins\n", "04 03 01 0d", "admins: TINY_NCN with ReqI 1"},
        {"LIGHT_FROM = Admins\n", "04 03 01 0d", "the name and value in any case"},
    };
    for (const auto& c : cases) {
        transport.sent.clear();
        transport.deliver_at(clock.time(), sim_packets::ver("0.7F", 6));
        EXPECT_EQ(run({}, c.below), -1) << c.why;
        const std::size_t expected = 1 + 6 + (*c.after_greeting != '\0' ? 1 : 0);
        ASSERT_EQ(transport.sent.size(), expected) << c.why << ": the IS_ISI, the greeting, then the request or nothing";
        for (std::size_t i = 1; i <= 6; ++i) EXPECT_EQ(transport.sent[i][1], 0x0d) << c.why << ": greeting line " << i;
        if (*c.after_greeting != '\0') {
            EXPECT_EQ(to_hex(transport.sent.back()), c.after_greeting) << c.why;
        }
    }
}

}  // namespace
