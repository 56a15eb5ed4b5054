// The real program connecting: a connection that is never answered fails
// after 10 s, a refused one at once, and the service manager is told how the
// link went.
//
// The 10 s are waited out in real time only where the sockets are another
// platform's (the Windows program under Wine, tools/wine/run-e2e): the rule
// itself is proven on the fake clock (test_link_time), and the Linux program
// waits it out once, for real, in tools/netns/run-dark-link.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "full_listener.h"
#include "notify_socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

const std::string CONNECT_FAILURE = "*Failed to connect to Live For Speed";

double seconds_since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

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

// The last lines of standard error, as many as `want` holds.
void expect_last_err_lines(AddonRun& run, const std::vector<std::string>& want) {
    const auto err = lines_of(run.err());
    ASSERT_GE(err.size(), want.size()) << run.err();
    const std::vector<std::string> last(err.end() - static_cast<std::ptrdiff_t>(want.size()), err.end());
    EXPECT_EQ(last, want) << run.err();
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
    // Behind a launcher (the Windows program under Wine) starting takes
    // seconds of its own, and a refusal that the wait for the connect did
    // not see would take the whole 10 s.
    EXPECT_LT(took, behind_launcher() ? 5.0 : 1.0);
    const auto err = lines_of(run.err());
    ASSERT_EQ(err.size(), 3u) << run.err();
    EXPECT_EQ(err[0], "(CInSim)Critical: Cannot connect");
    const std::string where = "(CInSim)Connecting to 127.0.0.1 port " + std::to_string(port) + " failed: ";
    const std::string advice = ". Nothing listens there: start InSim on that port in the simulator (/insim " +
                               std::to_string(port) + ") and check that line 5 of orvandel.tovek names it.";
    EXPECT_EQ(err[1].compare(0, where.size(), where), 0) << err[1];
    EXPECT_GE(err[1].size(), advice.size()) << err[1];
    EXPECT_EQ(err[1].compare(err[1].size() - std::min(err[1].size(), advice.size()), advice.size(), advice), 0)
        << "the refusal, whatever the system's words for it, says what to do: " << err[1];
    EXPECT_EQ(err[2], CONNECT_FAILURE);
    EXPECT_EQ(run.err().find("No answer"), std::string::npos) << "a refusal is an answer";
}

// A simulator that refuses the identification (a wrong admin password, or
// another server's port) closes the link without a version reply: the
// program names the usual causes before its failure line, and tells the
// service manager the same.
TEST(ConnectE2E, IdentificationRefusedNamesTheUsualCauses) {
    AddonRun run;
    NotifySocket notify(run.dir.file("notify"));
    ASSERT_GE(notify.fd, 0);
    run.dir.write("orvandel.tovek", settings_file(run.sim.port(), {{8, "not-the-password"}}));
    ASSERT_NO_FATAL_FAILURE(start_with_notify(run, notify));
    ASSERT_NO_FATAL_FAILURE(await_identification(run));
    run.sim.close();
    auto status = await_exit(run.addon, "the program to give the refused link up");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255);
    const std::string cause =
        "The simulator closed the link before answering: the usual causes are a wrong admin password "
        "(line 8 of the settings file) and a port that is not this server's InSim port (line 5)";
    EXPECT_EQ(lines_of(run.err()), (std::vector<std::string>{"*" + cause, CONNECT_FAILURE}));
    EXPECT_EQ(run.out(), "");
    if (!windows_program()) {
        EXPECT_EQ(notify.next("the cause before the end"), "STATUS=" + cause);
        EXPECT_TRUE(notify.quiet()) << "no READY=1 without a link";
    }
}

// The notification socket's name may also be in the abstract namespace;
// the end of the link is reported with the add-on's own words when the link
// names no cause of its own, as for a stream that cannot be framed.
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
    ASSERT_TRUE(run.sim.send(from_hex("00 0B 00 00")));
    expect_receive_failure_end(run);
    EXPECT_EQ(notify.next("the end"), "STATUS=Failed to receive Live For Speed packages");
}

}  // namespace
