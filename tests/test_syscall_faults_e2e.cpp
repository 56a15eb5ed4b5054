// The real program with system calls that fail on purpose. libfiu's POSIX
// preload (fiu-run -x) makes recv, send and select fail with a chosen errno,
// from the start or from a moment the test picks (fiu-ctrl); fault_preload.cpp
// covers the two faults libfiu cannot place. The faults a program must ride
// out leave the link exactly as a clean run leaves it; the ones that end the
// link end it the way a failed reception does.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "full_listener.h"

namespace {

using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

const char* const FIU_POSIX_PRELOAD = "/usr/lib/fiu/fiu_posix_preload.so";
constexpr int QUIET_MS = 500;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        if (::access((dirs.substr(from, to - from) + "/" + program).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// libfiu's POSIX preload crashes a program whose sanitizer runtime is not
// loaded first, and fiu-run sets the list of preloads itself: the sanitizer
// build leaves libfiu's cases to the plain build.
#ifdef VISTRELLE_SANITIZED
constexpr bool LIBFIU_USABLE = false;
#else
constexpr bool LIBFIU_USABLE = true;
#endif
const char* const NO_LIBFIU_HERE = "libfiu's preload cannot run beside the sanitizer runtime";

void require_libfiu() {
    ASSERT_TRUE(on_path("fiu-run") && on_path("fiu-ctrl") && std::filesystem::exists(FIU_POSIX_PRELOAD))
        << "libfiu is missing: apt-get install fiu-utils libfiu-dev";
}

// In the sanitizer build the preloads come before the sanitizer's runtime,
// which it would otherwise refuse; elsewhere the setting is never read.
Command sanitizer_allows_preloads() {
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string all = options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
    return {"env", "ASAN_OPTIONS=" + all + "verify_asan_link_order=0"};
}

Command operator+(Command a, const Command& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What goes before the program: fiu-run with libfiu's POSIX preload and its
// remote control in the run's directory, enabling `from_start` at once.
Command under_fiu(const TempDir& dir, const std::vector<std::string>& from_start) {
    Command cmd = sanitizer_allows_preloads() + Command{"fiu-run", "-x", "-f", dir.file("fiu")};
    for (const auto& enable : from_start) {
        cmd.push_back("-c");
        cmd.push_back(enable);
    }
    return cmd;
}

Command under_own_preload(const std::string& fault) {
    return sanitizer_allows_preloads() +
           Command{std::string("LD_PRELOAD=") + VISTRELLE_FAULT_PRELOAD, "VISTRELLE_FAULT=" + fault};
}

// Starts the program behind `prefix` and completes the handshake.
void start_and_connect(AddonRun& run, Command prefix) {
    run.dir.write("orvandel.tovek", settings_file(run.sim.port(), {{14, "facebook.example/faults"}}));
    ASSERT_TRUE(run.addon.start(prefix + addon_command(VISTRELLE_DEFAULT_BIN), run.dir.path(),
                                run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));
    ASSERT_TRUE(await_connection(run.sim, "the program's connection")) << run.err();
    auto isi = await_packet(run.sim, "the IS_ISI", startup_timeout_ms());
    ASSERT_TRUE(isi);
    ASSERT_EQ(isi->size(), 44u);
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
}

// Enables a fault in the running program through libfiu's remote control,
// which answers once the fault is in place. fiu-ctrl reports a refused
// command on standard output, with status 0.
void fiu_ctrl(AddonRun& run, const std::string& enable) {
    ChildProcess ctrl;
    ASSERT_TRUE(ctrl.start({"fiu-ctrl", "-f", run.dir.file("fiu"), "-c", enable, std::to_string(run.addon.pid())},
                           "", run.dir.file("fiu-ctrl.txt"), ""));
    ASSERT_EQ(await_exit(ctrl, "fiu-ctrl's answer to: " + enable, 10000), 0);
    ASSERT_EQ(run.dir.read("fiu-ctrl.txt"), "") << "fiu-ctrl: " << enable;
}

// Every packet that arrives until the link has been quiet for QUIET_MS.
std::vector<std::string> packets_until_quiet(SimPeer& sim) {
    std::vector<std::string> got;
    while (auto p = sim.next_packet(QUIET_MS)) got.push_back(to_hex(*p));
    return got;
}

// Packets as hex, one per line, for a readable difference.
std::string listing(const std::vector<std::string>& packets) {
    std::string text;
    for (std::size_t i = 0; i < packets.size(); ++i) text += std::to_string(i + 1) + ": " + packets[i] + "\n";
    return text;
}

// A player joins, types "!r0", and the simulator asks for a keep-alive: the
// greeting, the welcome panel and lines, five deletions and the answer must
// follow, whole, in order and once each. The join comes a byte at a time, so
// that the program waits and receives some sixty times; the rest comes in
// one send, so that it finds bytes already queued.
std::vector<std::string> serve_one_visit(AddonRun& run) {
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) {
        auto line = await_packet(run.sim, "greeting line " + std::to_string(i + 1));
        if (!line) return got;
        got.push_back(to_hex(*line));
    }
    for (std::uint8_t byte : sim_packets::ncn(3, "mara", "^2Mara")) {
        if (!run.sim.send(&byte, 1)) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    Bytes rest = sim_packets::mso("^1!r0", 1, 3);
    const Bytes keep_alive = sim_packets::tiny(0);
    rest.insert(rest.end(), keep_alive.begin(), keep_alive.end());
    if (!run.sim.send(rest)) return got;
    for (auto& p : packets_until_quiet(run.sim)) got.push_back(p);
    return got;
}

struct RiddenOutFault {
    const char* name;
    std::vector<std::string> fiu;  // enabled from the start under fiu-run
    const char* own_fault;         // or this fault of fault_preload.cpp
    const char* why;
};

TEST(SyscallFaultsE2E, FailuresThatAreRetriedLoseNothingAndRepeatNothing) {
    if (windows_program()) GTEST_SKIP() << "faults in POSIX calls: the Windows program makes none of them";
    if (LIBFIU_USABLE) require_libfiu();
    AddonRun clean;
    ASSERT_NO_FATAL_FAILURE(start_and_connect(clean, {}));
    const std::vector<std::string> want = serve_one_visit(clean);
    SCOPED_TRACE("a clean run sends these " + std::to_string(want.size()) + " packets:\n" + listing(want));
    // The greeting, the panel's twelve buttons and six lines, five deletions, the answer.
    ASSERT_EQ(want.size(), 6u + 12 + 6 + 5 + 1);
    EXPECT_EQ(want[6], "10 2d 01 ff 32 00 10 00 85 00 0b 07 5e 31 20 00");
    EXPECT_EQ(want[24], "08 2a 01 00 ff 0a 00 00");
    EXPECT_EQ(want[28], "08 2a 01 00 ff 0e 00 00");
    EXPECT_EQ(want[29], "04 03 00 00");

    const RiddenOutFault cases[] = {
        {"EINTR on recv", {"enable_random name=posix/io/net/recv,probability=0.3,failinfo=4"}, nullptr,
         "a receive cut short by a signal is made again, and one that got bytes is not"},
        {"EINTR on send", {"enable_random name=posix/io/net/send,probability=0.3,failinfo=4"}, nullptr,
         "a send cut short before it sent anything is made again, once"},
        {"EINTR on select", {"enable_random name=posix/io/net/select,probability=0.3,failinfo=4"}, nullptr,
         "a wait cut short waits again"},
        {"EINTR on all three",
         {"enable_random name=posix/io/net/recv,probability=0.3,failinfo=4",
          "enable_random name=posix/io/net/send,probability=0.3,failinfo=4",
          "enable_random name=posix/io/net/select,probability=0.3,failinfo=4"},
         nullptr, "the signals a busy process meets, everywhere at once"},
        {"EAGAIN on every receive that must not wait", {}, "nothing-queued",
         "with nothing queued the program waits, then reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        if (c.own_fault == nullptr && !LIBFIU_USABLE) {
            std::printf("%s: left out, %s\n", c.name, NO_LIBFIU_HERE);
            continue;
        }
        AddonRun run;
        ASSERT_NO_FATAL_FAILURE(
            start_and_connect(run, c.own_fault != nullptr ? under_own_preload(c.own_fault) : under_fiu(run.dir, c.fiu)));
        const auto got = serve_one_visit(run);
        EXPECT_TRUE(got == want) << "got " << got.size() << " packets:\n" << listing(got);
        EXPECT_TRUE(run.addon.running());
        run.sim.close();
        expect_receive_failure_end(run);
    }
}

struct LinkEndingFault {
    const char* name;
    const char* enable;  // through fiu-ctrl, once the program waits for more
    const char* why;
};

TEST(SyscallFaultsE2E, FailuresOfTheLinkEndItAtTheNextRead) {
    if (windows_program()) GTEST_SKIP() << "faults in POSIX calls: the Windows program makes none of them";
    if (!LIBFIU_USABLE) GTEST_SKIP() << NO_LIBFIU_HERE;
    require_libfiu();
    const LinkEndingFault cases[] = {
        {"ECONNRESET on recv", "enable name=posix/io/net/recv,failinfo=104",
         "a reset link is not read again: the chat line and the keep-alive behind it go unanswered"},
        {"EPIPE on send", "enable name=posix/io/net/send,failinfo=32",
         "the buttons are lost without a retry or a signal; the keep-alive answer fails and ends it"},
        {"ECONNRESET on send", "enable name=posix/io/net/send,failinfo=104",
         "as EPIPE: a send into a reset link is not retried"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        AddonRun run;
        ASSERT_NO_FATAL_FAILURE(start_and_connect(run, under_fiu(run.dir, {})));
        // Before the fault: the greeting, "!r0" and a keep-alive, each handled once.
        Bytes before = sim_packets::mso("^1!r0", 1);
        const Bytes keep_alive = sim_packets::tiny(0);
        before.insert(before.end(), keep_alive.begin(), keep_alive.end());
        ASSERT_TRUE(run.sim.send(before));
        const auto handled = packets_until_quiet(run.sim);
        ASSERT_EQ(handled.size(), 6u + 5 + 1);
        EXPECT_EQ(handled[6], "08 2a 01 00 ff 0a 00 00");
        EXPECT_EQ(handled[11], "04 03 00 00");

        ASSERT_NO_FATAL_FAILURE(fiu_ctrl(run, c.enable));
        Bytes after = sim_packets::mso("^1!r1", 1);
        after.insert(after.end(), keep_alive.begin(), keep_alive.end());
        ASSERT_TRUE(run.sim.send(after));
        auto late = run.sim.next_packet(startup_timeout_ms());
        EXPECT_FALSE(late) << "sent after the fault: " << to_hex(*late);
        EXPECT_TRUE(run.sim.peer_closed());
        expect_receive_failure_end(run);
    }
}

// A wait for the socket that fails for any reason but a signal is not made
// again: it ends reading, and it ends connecting, each with its lines.
TEST(SyscallFaultsE2E, AWaitThatFailsEndsReadingAndConnecting) {
    if (windows_program()) GTEST_SKIP() << "faults in POSIX calls: the Windows program makes none of them";
    if (!LIBFIU_USABLE) GTEST_SKIP() << NO_LIBFIU_HERE;
    require_libfiu();
    const char* const SELECT_FAILS = "enable name=posix/io/net/select,failinfo=12";  // ENOMEM
    {
        SCOPED_TRACE("reading");
        AddonRun run;
        ASSERT_NO_FATAL_FAILURE(start_and_connect(run, under_fiu(run.dir, {})));
        ASSERT_EQ(packets_until_quiet(run.sim).size(), 6u) << "the greeting";
        ASSERT_NO_FATAL_FAILURE(fiu_ctrl(run, SELECT_FAILS));
        // The wait under way when the fault came ends with the keep-alive,
        // which is answered; the next wait fails.
        ASSERT_TRUE(run.sim.send(sim_packets::tiny(0)));
        EXPECT_EQ(packets_until_quiet(run.sim), std::vector<std::string>{"04 03 00 00"});
        EXPECT_TRUE(run.sim.peer_closed());
        expect_receive_failure_end(run);
        EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{RECEIVE_FAILURE});
    }
    {
        SCOPED_TRACE("connecting");
        FullListener listener;  // the connect stays under way: its wait is the one that fails
        ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
        AddonRun run;
        run.dir.write("orvandel.tovek", settings_file(listener.port));
        const Command cmd = under_fiu(run.dir, {SELECT_FAILS}) + addon_command(VISTRELLE_DEFAULT_BIN);
        ASSERT_TRUE(run.addon.start(cmd, run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));
        const auto status = await_exit(run.addon, "the program to give the connection up at once", 5000);
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 255);
        EXPECT_EQ(lines_of(run.err()),
                  (std::vector<std::string>{"(CInSim)Critical: Cannot connect",
                                            "(CInSim)Connecting to 127.0.0.1 port " + std::to_string(listener.port) +
                                                " failed: Cannot allocate memory.",
                                            "*Failed to connect to Live For Speed"}))
            << "a failed wait is no missing answer: no \"No answer\" line, and the wait's error is named";
        EXPECT_EQ(run.out(), "");
    }
}

// The number of the system call a process is blocked in, from /proc; -1
// when it is running or unreadable.
long current_syscall(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return in >> number ? number : -1;
}

// Whether a connection waits on `listener` within a short quiet window.
bool connection_waiting(int listener, int quiet_ms) {
    pollfd p{listener, POLLIN, 0};
    return ::poll(&p, 1, quiet_ms) == 1;
}

TEST(SyscallFaultsE2E, ConnectInterruptedBySignalIsWaitedForNotMadeAgain) {
    if (windows_program()) GTEST_SKIP() << "faults in POSIX calls: the Windows program makes none of them";
    FullListener sim;
    ASSERT_NE(sim.port, 0) << "no listener on 127.0.0.1";
    AddonRun run;
    run.dir.write("orvandel.tovek", settings_file(sim.port));
    const Command cmd = under_own_preload("signal-during-connect") + addon_command(VISTRELLE_DEFAULT_BIN);
    ASSERT_TRUE(run.addon.start(cmd, run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));

    const pid_t pid = run.addon.pid();
    // Looked at often: the connect waits about a second before it tries
    // again. The program waits for its connection in connect itself, or in
    // select when the connect goes on in the background.
    const auto waits_for_connection = [pid] {
        const long call = current_syscall(pid);
        return call == SYS_connect || call == SYS_select || call == SYS_pselect6;
    };
    ASSERT_TRUE(await_true(waits_for_connection, "the program to wait for its connection", startup_timeout_ms(), 2));
    run.addon.signal(SIGUSR1);
    const auto interrupted = [&run] {
        const std::string err = run.err();
        return err.find("connect interrupted") != std::string::npos ||
               err.find("connect's wait interrupted") != std::string::npos;
    };
    ASSERT_TRUE(await_true(interrupted, "the signal to interrupt the wait for the connection", reply_limit_ms(), 2));
    sim.make_room();

    const int link = await_accepted(sim.fd, "the add-on's connection, completed after the signal");
    ASSERT_GE(link, 0) << run.err();
    const auto isi = await_bytes(link, 44, "the IS_ISI", startup_timeout_ms());
    ASSERT_TRUE(isi) << run.err();
    EXPECT_EQ(to_hex(Bytes(isi->begin(), isi->begin() + 4)), "2c 01 01 00");
    const Bytes ver = sim_packets::ver("0.7F", 9);
    ASSERT_EQ(::send(link, ver.data(), ver.size(), 0), static_cast<ssize_t>(ver.size()));
    const auto first_line = await_bytes(link, 68, "the greeting's first line", startup_timeout_ms());
    ASSERT_TRUE(first_line);
    EXPECT_EQ(to_hex(Bytes(first_line->begin(), first_line->begin() + 2)), "44 0d");
    // One connect, waited for: a second connect on the same socket would wait
    // for the first here too, so the calls themselves are counted.
    std::size_t connects = 0;
    for (const auto& line : lines_of(run.err())) connects += line == "fault-preload: connect" ? 1 : 0;
    EXPECT_EQ(connects, 1u) << run.err();
    EXPECT_FALSE(connection_waiting(sim.fd, 200)) << "a second connection";
    EXPECT_EQ(run.err().find("Cannot connect"), std::string::npos);
    ::close(link);
    expect_receive_failure_end(run);
}

// The real program never seeds the C library's generator, so that every run
// draws the same light delays: from its start, through the greeting, to the
// start of a light, the preload sees no srand and no srandom. Two runs drawing
// the same first delay are UnseededGenerator's, in memory.
TEST(SyscallFaultsE2E, TheProgramNeverSeedsItsGenerator) {
    if (windows_program()) GTEST_SKIP() << "a preload of the C library: the Windows program has none";
    AddonRun run;
    start_and_connect(run, under_own_preload("watch-seeding"));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(await_packet(run.sim, "greeting line " + std::to_string(i + 1)));
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^3!luz", 2)));
    const auto light_line = await_packet(run.sim, "the light's chat line");
    ASSERT_TRUE(light_line);
    EXPECT_EQ((*light_line)[1], 13) << to_hex(*light_line);
    ASSERT_TRUE(await_packet(run.sim, "the light's first button"));
    EXPECT_EQ(run.err().find("seeds the generator"), std::string::npos) << run.err();
}

}  // namespace
