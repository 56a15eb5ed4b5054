// The real program against a simulator that stops reading. Its socket has a
// small receive buffer, and it asks for the info buttons a few thousand
// times in one go: the answers fill every buffer on the way, and the
// program's sends can go no further. One that moves no byte for the silence
// limit ends the program, with its cause; one that can go on within the
// limit keeps the link.
//
// ctest runs the program built with a silence limit of 3 s
// (vistrelle_short_silence); the shipped program's 70 s are waited out in
// real time once, outside ctest (SendStallRealTime, run by .ci/dark-link),
// because only the shipped build shows that its own limit holds.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace {

using ms = std::chrono::milliseconds;
using steady = std::chrono::steady_clock;

// A simulator on 127.0.0.1 whose receive buffer is as small as the system
// allows, set before it listens so that the window it offers is small too.
struct SmallBufferPeer {
    int listener = -1;
    int link = -1;
    std::uint16_t port = 0;

    SmallBufferPeer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
    }
    SmallBufferPeer(const SmallBufferPeer&) = delete;
    SmallBufferPeer& operator=(const SmallBufferPeer&) = delete;
    ~SmallBufferPeer() {
        if (link >= 0) ::close(link);
        if (listener >= 0) ::close(listener);
    }

    bool send(const Bytes& bytes) const {
        return ::send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads whatever the program sent until nothing more comes for `quiet`.
    Bytes read_all(ms quiet) const {
        Bytes got;
        unsigned char buffer[65536];
        for (;;) {
            timeval limit{static_cast<time_t>(quiet.count() / 1000), static_cast<suseconds_t>(quiet.count() % 1000 * 1000)};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(link, &readable);
            if (::select(link + 1, &readable, nullptr, nullptr, &limit) <= 0) return got;
            const ssize_t n = ::recv(link, buffer, sizeof buffer, 0);
            if (n <= 0) return got;
            got.insert(got.end(), buffer, buffer + n);
        }
    }
};

// Requests for the info buttons, 16 bytes in and five buttons of 112 bytes
// out each: 9 MB of answers, more than twice what the buffers on the way
// hold here (the program's send buffer grows to about 4 MB), while the
// requests themselves fit the buffers whole, so the peer's last byte goes
// out at once.
constexpr int REQUESTS = 16000;

// Five info lines of 99 characters: each button is 112 bytes.
std::map<int, std::string> long_info_lines() {
    std::map<int, std::string> values;
    for (int line = 23; line <= 27; ++line) values[line] = std::string(99, static_cast<char>('a' + line - 23));
    return values;
}

// Whether the process waits for room to send: in select (or pselect6) with
// no read set and a write set, as /proc shows its system call.
bool waits_to_send(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string nfds, read_set, write_set;
    if (!(in >> number >> nfds >> read_set >> write_set)) return false;
#ifdef SYS_select
    const bool in_select = number == SYS_select || number == SYS_pselect6;
#else
    const bool in_select = number == SYS_pselect6;
#endif
    return in_select && read_set == "0x0" && write_set != "0x0";
}

class SendStall : public ::testing::Test {
protected:
    // Starts `program`, takes its identification, answers it, reads the
    // greeting, and from then on reads nothing: the requests go out, and
    // their last byte's time is kept.
    void start_and_flood(const std::string& program) {
        ASSERT_NE(peer.port, 0) << "no listener on 127.0.0.1";
        dir.write("orvandel.tovek", settings_file(peer.port, long_info_lines()));
        ASSERT_TRUE(addon.start({program}, dir.path(), dir.file("stdout.txt"), dir.file("stderr.txt")));
        peer.link = await_accepted(peer.listener, "the program's connection");
        ASSERT_GE(peer.link, 0);
        ASSERT_TRUE(await_bytes(peer.link, 44, "the IS_ISI", startup_timeout_ms()));
        ASSERT_TRUE(peer.send(sim_packets::ver("0.7F", 9)));
        ASSERT_TRUE(await_bytes(peer.link, 6 * 68, "the six greeting lines", startup_timeout_ms()));
        Bytes requests;
        const Bytes request = sim_packets::mso("^1!r1", 1);
        for (int i = 0; i < REQUESTS; ++i) requests.insert(requests.end(), request.begin(), request.end());
        ASSERT_TRUE(peer.send(requests)) << "the requests fit the buffers on the way whole";
        last_byte = steady::now();
    }

    // The program ended as a lost link ends it, with `cause` first.
    void expect_end_with(const std::string& cause) {
        EXPECT_EQ(lines_of(dir.read("stderr.txt")),
                  (std::vector<std::string>{cause, "*Failed to receive Live For Speed packages"}));
        EXPECT_NE(dir.read("stdout.txt").find("*Connected to LFS version: 0.7F"), std::string::npos);
    }

    std::string stall_line(int seconds) const {
        return "(CInSim)Nothing could be sent to 127.0.0.1 port " + std::to_string(peer.port) + " for " +
               std::to_string(seconds) + " s";
    }

    SmallBufferPeer peer;
    TempDir dir;
    ChildProcess addon;
    steady::time_point last_byte;
};

TEST_F(SendStall, APeerThatStopsReadingEndsTheProgramOnceNothingMovesForTheLimit) {
    ASSERT_NO_FATAL_FAILURE(start_and_flood(VISTRELLE_SHORT_SILENCE_BIN));
    EXPECT_TRUE(await_true([this] { return waits_to_send(addon.pid()); }, "the program to wait for room to send",
                           startup_timeout_ms(), 20));
    const auto status = await_exit(addon, "the program to give the stalled send up", 3000 + startup_timeout_ms());
    const auto took = steady::now() - last_byte;
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_GE(took, ms(3000)) << "not before the limit: the buffers filled after the peer's last byte";
    expect_end_with(stall_line(3));
}

// A pause of half the limit, during which the program waits to send, then
// the peer reads everything: every answer arrives whole and in order, and
// the link goes on to answer a keep-alive.
TEST_F(SendStall, APeerThatPausesThenReadsEverythingKeepsTheLink) {
    ASSERT_NO_FATAL_FAILURE(start_and_flood(VISTRELLE_SHORT_SILENCE_BIN));
    ASSERT_TRUE(await_true([this] { return waits_to_send(addon.pid()); }, "the program to wait for room to send",
                           startup_timeout_ms(), 20));
    std::this_thread::sleep_until(last_byte + ms(1500));
    EXPECT_TRUE(addon.running()) << "the pause is shorter than the limit";
    Bytes got = peer.read_all(ms(500));
    const std::size_t answers = static_cast<std::size_t>(REQUESTS) * 5 * 112;
    ASSERT_EQ(got.size(), answers) << "every button of every request";
    for (std::size_t at = 0; at < got.size(); at += 112) {
        if (got[at] != 112 || got[at + 1] != 45) {  // Size 112, IS_BTN
            ADD_FAILURE() << "byte " << at << " is no button's head: the stream went out of order";
            break;
        }
    }
    ASSERT_TRUE(peer.send(sim_packets::tiny(0)));
    const auto answer = await_bytes(peer.link, 4, "the keep-alive's answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(to_hex(*answer), "04 03 00 00");
    EXPECT_TRUE(addon.running());
    ::close(peer.link);
    peer.link = -1;
    const auto status = await_exit(addon, "the program's end after the link closed");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    expect_end_with("(CInSim)The simulator at 127.0.0.1 port " + std::to_string(peer.port) + " closed the link");
}

// The shipped program and its own 70 s, in real time: it must be over
// within 90 s of the peer's last byte. Not run by ctest (tests/CMakeLists.txt
// leaves it out); .ci/dark-link runs it.
using SendStallRealTime = SendStall;

TEST_F(SendStallRealTime, TheShippedProgramEndsWithin90sOfThePeersLastByte) {
    ASSERT_NO_FATAL_FAILURE(start_and_flood(VISTRELLE_DEFAULT_BIN));
    EXPECT_TRUE(await_true([this] { return waits_to_send(addon.pid()); }, "the program to wait for room to send",
                           startup_timeout_ms(), 20));
    const auto status = await_exit(addon, "the program to give the stalled send up", 90000);
    const auto took = std::chrono::duration_cast<ms>(steady::now() - last_byte);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_GE(took, std::chrono::seconds(70));
    EXPECT_LE(took, std::chrono::seconds(90));
    std::printf("ended %.1f s after the peer's last byte\n", static_cast<double>(took.count()) / 1000);
    expect_end_with(stall_line(70));
}

}  // namespace
