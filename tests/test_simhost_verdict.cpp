// The stand-in's verdict on a scripted run, with the test playing the add-on
// over a plain socket on 127.0.0.1: a clean run passes, a bad packet, a link
// closed too early, an add-on that never comes or track lights that do not
// show what the script expects make it fail with a reason.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "sim_peer.h"
#include "temp_dir.h"
#include "waits.h"

namespace {

class StandInRun {
public:
    // Starts the stand-in on a port of the system's choice with `script`.
    bool start(const std::string& script, std::vector<std::string> extra = {}) {
        dir_.write("run.script", script);
        std::vector<std::string> argv = {SIMHOST_BIN, "--no-view", "--port", "0", "--script", dir_.file("run.script")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return process_.start(argv, dir_.path(), dir_.file("out.txt"), dir_.file("err.txt"));
    }

    // The port from the stand-in's first line, once it has printed it.
    int port() {
        const std::string mark = "listening on 127.0.0.1:";
        for (int i = 0; i < 500; ++i) {
            const std::string out = dir_.read("out.txt");
            const std::size_t at = out.find(mark);
            if (at != std::string::npos && out.find('\n', at) != std::string::npos)
                return std::stoi(out.substr(at + mark.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Connects as the add-on would and sends its identification, with
    // InSimVer `insim_ver` (byte 8).
    bool connect_and_identify(std::uint8_t insim_ver = 0) {
        Bytes isi = from_hex("2C 01 01 00 00 00 20 00 00 21 E8 03");
        isi.resize(44, 0);
        isi[8] = insim_ver;
        return connect() && send(isi) && receive(20, "the IS_VER").size() == 20;
    }

    bool connect() {
        const int p = port();
        if (p <= 0) return false;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(p));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        // A receive that waits longer than a reply may take gives up.
        const timeval limit{reply_limit_ms() / 1000, (reply_limit_ms() % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        return true;
    }

    bool send(const Bytes& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }

    // `count` bytes from the stand-in; fewer, and the test fails naming `what`.
    Bytes receive(std::size_t count, const std::string& what) {
        Bytes got(count, 0);
        std::size_t have = 0;
        while (have < count) {
            const ssize_t n = ::recv(fd_, got.data() + have, count - have, 0);
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
        }
        got.resize(have);
        if (have < count) {
            ADD_FAILURE() << "waited for " << what << " (" << count << " bytes) within " << reply_limit_ms()
                          << " ms: got " << have;
        }
        return got;
    }

    // The stand-in closes the link before sending a byte; a byte, or no end
    // within a reply's limit, fails the test.
    bool closed_without_a_byte() {
        std::uint8_t byte = 0;
        const ssize_t n = ::recv(fd_, &byte, 1, 0);
        if (n > 0) ADD_FAILURE() << "waited for the stand-in to close the link: it sent " << to_hex(Bytes{byte});
        if (n < 0) ADD_FAILURE() << "waited for the stand-in to close the link within " << reply_limit_ms() << " ms";
        return n == 0;
    }

    void hang_up() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // The longest script here lasts 2 s.
    std::optional<int> wait() { return await_exit(process_, "the stand-in's exit with its verdict", script_limit_ms(2000)); }
    std::string out() const { return dir_.read("out.txt"); }

    ~StandInRun() { hang_up(); }

private:
    TempDir dir_;
    ChildProcess process_;
    int fd_ = -1;
};

TEST(SimhostVerdict, ACleanRunPasses) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 300\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    ASSERT_TRUE(run.send(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << run.out();
    EXPECT_NE(run.out().find("script passed"), std::string::npos) << run.out();
}

TEST(SimhostVerdict, ABadPacketFailsTheRunWithItsHex) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 300\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    // A button whose Size takes in a word more than its text calls for.
    ASSERT_TRUE(run.send(from_hex("14 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00 00 00 00 00")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << run.out();
    EXPECT_NE(run.out().find("FAILED: warning: Size 20 does not fit IS_BTN with its text (16): "
                             "14 2d 01 ff 32 00 10 00 85 00 0b 07 5e 31 20 00 00 00 00 00"),
              std::string::npos)
        << run.out();
}

TEST(SimhostVerdict, HangingUpWithAKeepAliveUnansweredFailsTheRun) {
    StandInRun run;
    // Keep-alives every second; quitting waits for the one outstanding to be
    // answered or overdue, and this add-on never answers.
    ASSERT_TRUE(run.start("wait 1200\nquit\n", {"--keepalive", "1"}));
    ASSERT_TRUE(run.connect_and_identify());
    EXPECT_EQ(to_hex(run.receive(4, "a keep-alive")), "04 03 00 00");
    run.hang_up();
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << run.out();
    EXPECT_NE(run.out().find("FAILED: the add-on lost the link before the script ended"), std::string::npos) << run.out();
    EXPECT_NE(run.out().find("FAILED: 1 keep-alive(s) not answered"), std::string::npos) << run.out();
}

// As the simulator: a wrong admin password gets no version reply, only the
// end of the link, and the script fails saying why.
TEST(SimhostVerdict, AWrongAdminPasswordClosesTheLinkAndFailsTheRun) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 2000\nquit\n", {"--admin", "right"}));
    ASSERT_TRUE(run.connect());
    // Admin "wrong" at 12, zero-padded to 28.
    Bytes isi = from_hex("2C 01 01 00 00 00 20 00 00 21 E8 03 77 72 6F 6E 67");
    isi.resize(44, 0);
    ASSERT_TRUE(run.send(isi));
    EXPECT_TRUE(run.closed_without_a_byte());
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << run.out();
    EXPECT_NE(run.out().find("] identification refused: the admin password is not the one given with --admin\n"),
              std::string::npos)
        << run.out();
    EXPECT_NE(run.out().find("FAILED: the identification was refused (wrong admin password) and the link closed"),
              std::string::npos)
        << run.out();
}

TEST(SimhostVerdict, AnAddOnThatNeverComesFailsTheRun) {
    StandInRun run;
    ASSERT_TRUE(run.start("quit\n", {"--connect-limit", "1"}));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << run.out();
    EXPECT_NE(run.out().find("FAILED: the add-on did not connect within 1000 ms"), std::string::npos) << run.out();
}

TEST(SimhostVerdict, AStreamThatCannotBeFramedFailsTheRun) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 2000\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    ASSERT_TRUE(run.send(from_hex("00 2D 01 FF")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << run.out();
    EXPECT_NE(run.out().find("Size 0: the stream cannot be framed past it: 00 2d 01 ff"), std::string::npos) << run.out();
}

// What an end-to-end test of the add-on's track lights will say: green at
// the light's green step, given back once its buttons are deleted.
TEST(SimhostVerdict, TheScriptSeesTheMainLightsGreenThenGivenBack) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 300\nexpect lights main green\nwait 1200\nexpect lights all simulator\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify(8));
    // IS_OCO set, main lights (240), Identifier 255: three reds, then green.
    ASSERT_TRUE(run.send(from_hex("08 3C 00 00 05 F0 FF 07 08 3C 00 00 05 F0 FF 08")));
    ASSERT_TRUE(await_true([&] { return run.out().find("] script line 2: lights main green, as expected\n") !=
                                        std::string::npos; },
                           "the first expectation met"))
        << run.out();
    // The lamp's deletion (IS_BFN SubT 0, ClickID 10), then every light given back.
    ASSERT_TRUE(run.send(from_hex("08 2A 01 00 FF 0A 00 00 08 3C 00 00 04 00 00 00")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    const std::string out = run.out();
    EXPECT_EQ(*status, 0) << out;
    EXPECT_NE(out.find("] identified as \"\", flags 32, prefix !, interval 1000 ms, InSimVer 8\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("] track lights: main \u25CB\u25CB\u25CB\u25CF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] track lights: the simulator's own\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] script line 4: lights all simulator, as expected\n"), std::string::npos) << out;
    EXPECT_NE(out.find("script passed"), std::string::npos) << out;
}

// An add-on that identified with InSimVer 0 (version 6) and whose lights
// stay red: the packet is flagged, the expectation not met, and the run
// fails with both.
TEST(SimhostVerdict, LightsNotAsExpectedFailTheRun) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 300\nexpect lights main green\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify(0));
    ASSERT_TRUE(run.send(from_hex("08 3C 00 00 05 F0 FF 07")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    const std::string out = run.out();
    EXPECT_EQ(*status, 1) << out;
    EXPECT_NE(out.find("FAILED: script line 2: expected lights main green: main lights show red1+red2+red3, not "
                       "green\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("FAILED: warning: IS_OCO needs InSim version 7 or later, the add-on identified as version 6: "
                       "08 3c 00 00 05 f0 ff 07\n"),
              std::string::npos)
        << out;
}

// A simulator that counts Size in units of 4 (--size-units 4): it reads the
// identification counted in bytes, the only way an add-on can count before
// the reply, answers version 10 with Size 5, and from then on reads and
// writes every Size in units of 4. The script sees what came through.
TEST(SimhostVerdict, SizeInUnitsOf4BothWays) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 200\njoin Mara admin\nwait 500\nexpect chat Mara shows hi\n"
                          "expect button Mara 50 shown\nquit\n",
                          {"--size-units", "4", "--keepalive", "0"}));
    ASSERT_TRUE(run.connect());
    Bytes isi = from_hex("2C 01 01 00 00 00 20 00 00 21 E8 03");
    isi.resize(44, 0);
    ASSERT_TRUE(run.send(Bytes(isi.begin(), isi.begin() + 5)));
    ASSERT_TRUE(run.send(Bytes(isi.begin() + 5, isi.end())));
    EXPECT_EQ(to_hex(run.receive(20, "the IS_VER")),
              to_hex(from_hex("05 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00")));
    const Bytes ncn = run.receive(56, "Mara's IS_NCN");
    ASSERT_EQ(ncn.size(), 56u);
    EXPECT_EQ(ncn[0], 0x0E) << "56 bytes are 14 units of 4";
    EXPECT_EQ(ncn[3], 1) << "UCID";
    EXPECT_EQ(ncn[52], 1) << "an admin";
    // IS_MTC "hi" to Mara (UCID 1), 12 bytes, in two pieces; the first welcome button, 16 bytes.
    ASSERT_TRUE(run.send(from_hex("03 0E 00 00 01 00")));
    ASSERT_TRUE(run.send(from_hex("00 00 68 69 00 00 04 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00")));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    const std::string out = run.out();
    EXPECT_EQ(*status, 0) << out;
    EXPECT_NE(out.find("] Mara joins as connection 1, an admin\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] message to Mara alone: \"hi\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] script line 4: chat Mara shows hi, as expected\n"), std::string::npos) << out;
    EXPECT_NE(out.find("] script line 5: button Mara 50 shown, as expected\n"), std::string::npos) << out;
}

// An expectation on a screen that is not met fails the run and says why.
TEST(SimhostVerdict, AChatNotAsExpectedFailsTheRun) {
    StandInRun run;
    ASSERT_TRUE(run.start("wait 200\njoin Mara\nwait 300\nexpect chat Mara lacks hi\nexpect chat Ana shows hi\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    EXPECT_EQ(run.receive(56, "Mara's IS_NCN").size(), 56u);
    // IS_MST "/msg hi": everybody's chat.
    Bytes mst = from_hex("44 0D 00 00 2F 6D 73 67 20 68 69");
    mst.resize(68, 0);
    ASSERT_TRUE(run.send(mst));
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    const std::string out = run.out();
    EXPECT_EQ(*status, 1) << out;
    EXPECT_NE(out.find("FAILED: script line 4: expected chat Mara lacks hi: Mara's chat shows \"hi\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("FAILED: script line 5: expected chat Ana shows hi: no player Ana (join first, or host)\n"),
              std::string::npos)
        << out;
}

// Ana was on the server before the add-on came: a script's first lines
// `present` are in place at the connection, so however soon the add-on
// asks for every connection, she is listed, after the host's own.
TEST(SimhostVerdict, AConnectionThereBeforeTheAddOnIsListedWhenAsked) {
    StandInRun run;
    ASSERT_TRUE(run.start("present Ana admin\nwait 300\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    ASSERT_TRUE(run.send(from_hex("04 03 05 0D")));
    const Bytes host = run.receive(56, "the host's IS_NCN");
    const Bytes ana = run.receive(56, "Ana's IS_NCN");
    ASSERT_EQ(host.size(), 56u);
    ASSERT_EQ(ana.size(), 56u);
    EXPECT_EQ(to_hex(Bytes(host.begin(), host.begin() + 4)), "38 12 05 00") << "UCID 0, with the request's ReqI";
    EXPECT_EQ(host[52], 1) << "the host is an admin";
    EXPECT_EQ(to_hex(Bytes(ana.begin(), ana.begin() + 8)), "38 12 05 01 41 6e 61 00") << "UCID 1, UName Ana";
    EXPECT_EQ(ana[52], 1) << "Ana is an admin";
    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    const std::string out = run.out();
    EXPECT_EQ(*status, 0) << out;
    EXPECT_NE(out.find("] the add-on asks for every connection (TINY_NCN, ReqI 5): 2 IS_NCN sent, the host's first\n"),
              std::string::npos)
        << out;
}

// A script times a car to the light the test draws as the add-on would:
// the last lamp red (ClickID 10, "^1" and the bullet), then green. A light
// drawn before the script's chat line is not the one it times to. The car
// moves off 0.2 s after red and stops 0.1 s after green, as IS_CSC
// (20 bytes: PLID at 3, CSCAction at 5, Time at 8, little-endian, in
// hundredths for an add-on of version 6).
TEST(SimhostVerdict, AtLinesTimeTheCarToTheLampsOfTheLightAfterTheChatLine) {
    const Bytes red = from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 31 95 00");
    const Bytes green = from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00");
    const Bytes deleted = from_hex("08 2A 01 00 FF 0A 00 00");
    StandInRun run;
    ASSERT_TRUE(run.start("join Ana\ndrive Ana\nwait 300\nsay Ana hello\nat red+0.2 go Ana\n"
                          "at green+0.1 halt Ana\nwait 100\nquit\n"));
    ASSERT_TRUE(run.connect_and_identify());
    // An earlier light, whole, before the chat line.
    ASSERT_TRUE(run.send(red) && run.send(green) && run.send(deleted));
    EXPECT_EQ(run.receive(56, "Ana's IS_NCN").size(), 56u);
    EXPECT_EQ(to_hex(run.receive(8, "the head of Ana's IS_NPL")), "4c 15 00 01 01 00 00 00");
    run.receive(68, "the rest of Ana's IS_NPL");
    // "Ana : ^Lhello": 8 bytes of header, 13 of text and its zero byte, to 24.
    EXPECT_EQ(run.receive(24, "Ana's chat line").size(), 24u);

    using clock = std::chrono::steady_clock;
    const auto sent_red = clock::now();
    ASSERT_TRUE(run.send(red));
    const Bytes start = run.receive(20, "the IS_CSC of Ana's start");
    const auto started = clock::now();
    ASSERT_EQ(start.size(), 20u);
    EXPECT_EQ(to_hex(Bytes(start.begin(), start.begin() + 8)), "14 3f 00 01 00 01 00 00");
    const auto after_red = std::chrono::duration_cast<std::chrono::milliseconds>(started - sent_red).count();
    EXPECT_GE(after_red, 190) << "timed to this light's red, not the earlier one's";
    EXPECT_LE(after_red, 400);

    const auto sent_green = clock::now();
    ASSERT_TRUE(run.send(green));
    const Bytes stop = run.receive(20, "the IS_CSC of Ana's stop");
    const auto stopped = clock::now();
    ASSERT_EQ(stop.size(), 20u);
    EXPECT_EQ(to_hex(Bytes(stop.begin(), stop.begin() + 8)), "14 3f 00 01 00 00 00 00");
    const auto after_green = std::chrono::duration_cast<std::chrono::milliseconds>(stopped - sent_green).count();
    EXPECT_GE(after_green, 90);
    EXPECT_LE(after_green, 300);
    auto time_of = [](const Bytes& csc) { return csc[8] | csc[9] << 8 | csc[10] << 16 | csc[11] << 24; };
    const auto moved_hundredths = time_of(stop) - time_of(start);
    const auto measured = std::chrono::duration_cast<std::chrono::milliseconds>(stopped - started).count();
    EXPECT_NEAR(moved_hundredths * 10, measured, 30) << "Time counts hundredths of the session clock";

    const auto status = run.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << run.out();
}

}  // namespace
