// The real program, in real time, against a simulator that goes quiet or
// never answers: a link that goes dark without ever being closed ends after
// 70 s of silence as a lost link does, and a connection that is never
// answered fails after 10 s. A live link with nothing but a keep-alive every
// 30 s, and a start light during which nothing arrives, stay up.
//
// Each case is long and its own ctest case, so that ctest -j runs them
// beside the others. The program has no switch to shorten them.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "full_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

const std::string SILENCE_LINE = "(CInSim)Nothing received from the simulator for 70 s";
const std::string CONNECT_FAILURE = "*Failed to connect to Live For Speed";
const char* const KEEP_ALIVE = "04 03 00 00";

double seconds_since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The add-on's exit comes within 70 to 75 s of the last byte it received.
// A launcher (wine, valgrind) needs longer to end the process it runs.
int silence_exit_limit_ms() { return 75000 + (behind_launcher() ? 10000 : 1000); }
double latest_silence_end_s() { return behind_launcher() ? 80 : 75; }

// A service manager's notification socket: a datagram socket under a
// temporary path, or in the abstract namespace when the name starts with '@'.
struct NotifySocket {
    int fd = -1;
    std::string name;

    explicit NotifySocket(const std::string& wanted) : name(wanted) {
        fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, name.data(), name.size());
        if (name[0] == '@') addr.sun_path[0] = '\0';
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~NotifySocket() {
        if (fd >= 0) ::close(fd);
        if (!name.empty() && name[0] == '/') ::unlink(name.c_str());
    }
    // Every datagram that arrives until `limit_ms` passes quietly.
    std::string next(const std::string& what, int limit_ms = reply_limit_ms()) {
        std::string got;
        await_true(
            [this, &got] {
                char buf[512];
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) got.assign(buf, static_cast<std::size_t>(n));
                return n > 0;
            },
            what, limit_ms, 20);
        return got;
    }
    bool quiet() {
        char buf[512];
        return ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) < 0;
    }
};

Command with_notify_socket(const NotifySocket& notify) {
    Command cmd = {"env", "NOTIFY_SOCKET=" + notify.name};
    for (const auto& part : addon_command(VISTRELLE_DEFAULT_BIN)) cmd.push_back(part);
    return cmd;
}

// Starts the add-on in the run's folder with $NOTIFY_SOCKET naming `notify`.
void start_with_notify(AddonRun& run, const NotifySocket& notify) {
    ASSERT_TRUE(run.addon.start(with_notify_socket(notify), run.dir.path(), run.dir.file("stdout.txt"),
                                run.dir.file("stderr.txt")));
}

// Waits for the add-on to connect to the run's peer and send its IS_ISI.
void await_identification(AddonRun& run) {
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));
}

void read_greeting(SimPeer& sim) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(await_packet(sim, "greeting line " + std::to_string(i + 1)));
}

// The last lines of standard error, as many as `want` holds.
void expect_last_err_lines(AddonRun& run, const std::vector<std::string>& want) {
    const auto err = lines_of(run.err());
    ASSERT_GE(err.size(), want.size()) << run.err();
    const std::vector<std::string> last(err.end() - static_cast<std::ptrdiff_t>(want.size()), err.end());
    EXPECT_EQ(last, want) << run.err();
}

TEST(DarkLinkE2E, PeerSilentAfterTheGreetingEndsTheLinkAfter70s) {
    AddonRun run;
    NotifySocket notify(run.dir.file("notify"));
    ASSERT_GE(notify.fd, 0);
    run.dir.write("orvandel.tovek", settings_file(run.sim.port()));
    ASSERT_NO_FATAL_FAILURE(start_with_notify(run, notify));
    ASSERT_NO_FATAL_FAILURE(await_identification(run));
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
    const auto last_byte = Clock::now();
    ASSERT_NO_FATAL_FAILURE(read_greeting(run.sim));

    auto status = await_exit(run.addon, "the program to give the silent link up", silence_exit_limit_ms());
    const double took = seconds_since(last_byte);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_GE(took, 70.0) << "ended before 70 s of silence";
    EXPECT_LE(took, latest_silence_end_s());
    expect_last_err_lines(run, {SILENCE_LINE, RECEIVE_FAILURE});
    EXPECT_NE(run.out().find("*Connected to LFS version: 0.7F"), std::string::npos);
    EXPECT_FALSE(run.sim.next_packet(100)) << "nothing is sent on the way out, not even a close request";
    if (!windows_program()) {
        EXPECT_EQ(notify.next("the status once connected"), "READY=1\nSTATUS=Connected to LFS 0.7F, InSim 9");
        EXPECT_EQ(notify.next("the cause before the end"), "STATUS=Nothing received from the simulator for 70 s");
    }
    std::printf("ended %.2f s after the last byte\n", took);
}

TEST(DarkLinkE2E, PeerThatNeverAnswersTheIdentificationFailsToConnectAfter70s) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port())));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    const auto connected = Clock::now();
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));

    auto status = await_exit(run.addon, "the program to give the wait for IS_VER up", silence_exit_limit_ms());
    const double took = seconds_since(connected);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_GE(took, 70.0);
    EXPECT_LE(took, latest_silence_end_s());
    expect_last_err_lines(run, {SILENCE_LINE, CONNECT_FAILURE});
    EXPECT_EQ(run.out(), "") << "no banner without a version reply";
    // The link is ended as every failure of the wait for IS_VER ends it.
    auto close_request = await_packet(run.sim, "the close request");
    ASSERT_TRUE(close_request);
    EXPECT_EQ(to_hex(*close_request), "04 03 00 02");
    EXPECT_TRUE(await_closed(run.sim, "the socket closed"));
    std::printf("ended %.2f s after the connection\n", took);
}

// The simulator's own rhythm: a keep-alive every 30 s and nothing else, with
// a start light in the first gap during which the add-on reads nothing.
// Silence counted from the start, not from the last byte, ends this link at
// 70 s.
TEST(DarkLinkE2E, KeepAlivesEvery30sAndAQuietLightKeepTheLinkBeyond100s) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect({{14, "facebook.example/dark"}}));
    const auto start = Clock::now();
    ASSERT_NO_FATAL_FAILURE(read_greeting(run.sim));
    ASSERT_TRUE(run.sim.send(sim_packets::ncn(1, "Mara", "Mara")));
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(await_packet(run.sim, "welcome packet " + std::to_string(i + 1)));
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^8!luz", 2, 1)));
    // The light's chat line, 18 buttons and 9 deletions over 17.3 to 19 s,
    // with nothing from the simulator meanwhile.
    for (int i = 0; i < 28; ++i) {
        ASSERT_TRUE(await_packet(run.sim, "light packet " + std::to_string(i + 1), light_limit_ms()));
    }
    for (int second = 30; second <= 90; second += 30) {
        const auto due = start + std::chrono::seconds(second);
        const auto quiet_ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        EXPECT_FALSE(run.sim.next_packet(quiet_ms > 0 ? static_cast<int>(quiet_ms) : 0))
            << "nothing unasked before the keep-alive at " << second << " s";
        ASSERT_TRUE(run.sim.send(from_hex(KEEP_ALIVE)));
        auto answer = await_packet(run.sim, "the answer to the keep-alive at " + std::to_string(second) + " s");
        ASSERT_TRUE(answer);
        EXPECT_EQ(to_hex(*answer), KEEP_ALIVE);
    }
    EXPECT_FALSE(run.sim.next_packet(11000)) << "the link stays quiet to 101 s";
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^8!fb", 2, 1)));
    auto reply = await_packet(run.sim, "the reply to !fb after 101 s");
    ASSERT_TRUE(reply);
    EXPECT_EQ(mst_text(*reply), "/msg ^3>> ^7Our facebook is: ^7facebook.example/dark");
    EXPECT_TRUE(run.addon.running());
    EXPECT_EQ(run.err(), "");
    std::printf("still linked %.2f s after the version reply\n", seconds_since(start));
}

TEST(ConnectLimitE2E, ConnectionNeverAnsweredFailsAfter10s) {
    FullListener listener;
    ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
    AddonRun run;
    NotifySocket notify(run.dir.file("notify"));
    ASSERT_GE(notify.fd, 0);
    run.dir.write("orvandel.tovek", settings_file(listener.port));
    const auto started = Clock::now();
    ASSERT_NO_FATAL_FAILURE(start_with_notify(run, notify));
    auto status = await_exit(run.addon, "the program to give the connection up", 11000 + startup_timeout_ms());
    const double took = seconds_since(started);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    EXPECT_GE(took, 10.0);
    // Starting a program behind a launcher takes seconds of its own.
    EXPECT_LE(took, behind_launcher() ? 10.0 + startup_timeout_ms() / 1000.0 : 11.0);
    const std::string cause = "No answer from 127.0.0.1 port " + std::to_string(listener.port) + " within 10 s";
    expect_last_err_lines(run, {"(CInSim)" + cause, "(CInSim)Critical: Cannot connect", CONNECT_FAILURE});
    EXPECT_EQ(run.out(), "");
    if (!windows_program()) {
        EXPECT_EQ(notify.next("the cause before the end"), "STATUS=" + cause);
        EXPECT_TRUE(notify.quiet()) << "no READY=1 without a link";
    }
    std::printf("gave up %.2f s after the start\n", took);
}

TEST(ConnectLimitE2E, RefusedConnectionStillFailsAtOnce) {
    std::uint16_t port;
    {
        SimPeer gone;
        port = gone.port();
    }
    AddonRun run;
    const auto started = Clock::now();
    ASSERT_TRUE(run.start(settings_file(port)));
    auto status = await_exit(run.addon, "the program to fail to connect");
    const double took = seconds_since(started);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    if (!behind_launcher()) {
        EXPECT_LT(took, 1.0);
    }
    expect_last_err_lines(run, {"(CInSim)Critical: Cannot connect", CONNECT_FAILURE});
    EXPECT_EQ(run.err().find("No answer"), std::string::npos) << "a refusal is an answer";
}

// The notification socket's name may also be in the abstract namespace;
// the end of the link is reported with the add-on's own words when the link
// names no cause of its own.
TEST(ServiceNotifyE2E, AbstractSocketGetsReadyAndTheEnd) {
    if (windows_program()) GTEST_SKIP() << "Windows has no service manager that listens for notifications";
    AddonRun run;
    NotifySocket notify("@vistrelle-test-" + std::to_string(::getpid()));
    ASSERT_GE(notify.fd, 0);
    run.dir.write("orvandel.tovek", settings_file(run.sim.port()));
    ASSERT_NO_FATAL_FAILURE(start_with_notify(run, notify));
    ASSERT_NO_FATAL_FAILURE(await_identification(run));
    EXPECT_TRUE(notify.quiet()) << "not ready before the version reply";
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
    EXPECT_EQ(notify.next("the status once connected"), "READY=1\nSTATUS=Connected to LFS 0.7F, InSim 9");
    run.sim.close();
    expect_receive_failure_end(run);
    EXPECT_EQ(notify.next("the end"), "STATUS=Failed to receive Live For Speed packages");
}

}  // namespace
