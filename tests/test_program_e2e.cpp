// The real program in a temporary directory against a scripted simulator on
// 127.0.0.1: handshake, banner, greeting, and both ways it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "e2e_support.h"

namespace {

// Opens and closes the greeting, so it is expected as both the first and the last of the six
// lines.
const std::string SEPARATOR = "/msg ^3>>^7-----------------------------------------^3<<";

// Takes the greeting off the link in order. If a packet does not come, the lines so far are
// returned, so a caller must check the count before it uses an index.
std::vector<std::string> read_greeting(SimPeer& sim) {
    std::vector<std::string> lines;
    for (int i = 0; i < 6; ++i) {
        auto p = await_packet(sim, "greeting line " + std::to_string(i + 1));
        if (!p) break;
        EXPECT_EQ(p->size(), 68u);
        EXPECT_EQ((*p)[1], 13) << "greeting lines are IS_MST";
        lines.push_back(mst_text(*p));
    }
    return lines;
}

// Follows one run from the handshake to the exit. The order matters: the greeting has to be read
// off the link before the keep-alive answer can be the next packet.
TEST(ProgramE2E, HandshakeBannerGreetingAndEndWhenTheSimulatorCloses) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect({{8, "secret"}, {14, "fb.example"}, {17, "www.example"}}, "0.7F", 9));
    // Size 2C is 44: 12 bytes of header and two text fields of 16, each filled up with zeros.
    // Numbers go low byte first, so E803 is 1000; 21 is the character "!".
    EXPECT_EQ(to_hex(run.isi),
              to_hex(from_hex("2C 01 01 00 0000 2000 00 21 E803"
                              "73 65 63 72 65 74 00 00 00 00 00 00 00 00 00 00"      // "secret"
                              "5E 33 54 6F 76 65 6B 5E 37 44 45 56 00 00 00 00")));  // "^3Tovek^7DEV"
    EXPECT_EQ(read_greeting(run.sim), (std::vector<std::string>{
                                          SEPARATOR,
                                          "/msg ^1>> ^7Vistrelle by ^3Orvandel Tovek ^7 is activated",
                                          "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0",
                                          "/msg ^1>> ^7Our facebook is: ^7fb.example",
                                          "/msg ^1>> ^7Web page: ^3www.example",
                                          SEPARATOR,
                                      }));

    // Car information and other packets pass without reaction; keep-alives are answered.
    ASSERT_TRUE(run.sim.send(sim_packets::filler(38, 228)));
    ASSERT_TRUE(run.sim.send(sim_packets::tiny(0, 0)));
    // The next packet must be this answer. Had the program reacted to the filler sent before, that
    // reaction would arrive here first and the bytes would not match.
    auto answer = await_packet(run.sim, "the keep-alive answer");
    ASSERT_TRUE(answer);
    EXPECT_EQ(to_hex(*answer), "04 03 00 00");

    run.sim.close();
    auto status = await_exit(run.addon, "the program's exit after the simulator closed the link");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    // Read only after the exit, since output to a file may sit in the program's buffer until then.
    // The blank lines are part of the expectation.
    EXPECT_EQ(lines_of(run.out()), (std::vector<std::string>{
                                       "",
                                       "",
                                       "*Facebook: Orvandel Tovek",
                                       "",
                                       "*Facebook from our team: Pelmar Team #1",
                                       "",
                                       "*Connected to LFS version: 0.7F, InSim created with the version: 9",
                                   }));
    EXPECT_EQ(lines_of(run.err()),
              (std::vector<std::string>{closed_line(run), "*Failed to receive Live For Speed packages"}));
}

TEST(ProgramE2E, GreetingCutsLongSettingsAndTakesPercentSignsAsText) {
    struct Case {
        std::string facebook, web, line4, line5, why;
    };
    // The text before the facebook setting has 31 characters and the one before the web setting
    // 24, so 32 and 39 more reach the 63 that fit before the zero byte.
    const std::string fb32(32, 'f');
    const std::string web39(39, 'w');
    const Case cases[] = {
        {fb32, web39, "/msg ^1>> ^7Our facebook is: ^7" + fb32, "/msg ^1>> ^7Web page: ^3" + web39,
         "32 and 39 characters fill the 63 exactly"},
        {fb32 + "X", web39 + "Y", "/msg ^1>> ^7Our facebook is: ^7" + fb32, "/msg ^1>> ^7Web page: ^3" + web39,
         "one more character is cut"},
        {"100%s %d %n", "%s", "/msg ^1>> ^7Our facebook is: ^7100%s %d %n", "/msg ^1>> ^7Web page: ^3%s",
         "a percent sign is a plain character"},
    };
    for (const auto& c : cases) {
        // Each row has a run of its own, because the settings are handed over at the start.
        AddonRun run;
        ASSERT_TRUE(run.start_and_connect({{14, c.facebook}, {17, c.web}})) << c.why;
        auto lines = read_greeting(run.sim);
        // Stops here on a short greeting, before indexes 3 and 4 are used.
        ASSERT_EQ(lines.size(), 6u) << c.why;
        EXPECT_EQ(lines[3], c.line4) << c.why;
        EXPECT_EQ(lines[4], c.line5) << c.why;
    }
}

TEST(ProgramE2E, VersionTextIsReadWithinItsEightBytes) {
    AddonRun run;
    // Eight letters fill the field with no zero byte to end them, so a read that looks for one
    // would run on into the next field. 65535 is the largest 16-bit number and would print as -1
    // if taken as signed.
    ASSERT_TRUE(run.start_and_connect({}, "ABCDEFGH", 65535));
    // The lines themselves do not matter here, but they are read before the close: on Linux,
    // closing a socket with unread bytes resets the connection instead of ending it in order.
    read_greeting(run.sim);
    run.sim.close();
    ASSERT_TRUE(await_exit(run.addon, "the program's exit after the simulator closed the link"));
    auto out = lines_of(run.out());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "*Connected to LFS version: ABCDEFGH, InSim created with the version: 65535");
}

// A wanted console line: the whole line, or with "..." at its end any line
// that begins with the rest.
bool line_matches(const std::string& want, const std::string& got) {
    const std::string dots = "...";
    // The length is compared first because the subtraction is unsigned and would wrap for a want
    // shorter than the dots.
    if (want.size() >= dots.size() && want.compare(want.size() - dots.size(), dots.size(), dots) == 0) {
        // A got shorter than the wanted beginning compares as unequal, so a line cut off early
        // does not match.
        return got.compare(0, want.size() - dots.size(), want, 0, want.size() - dots.size()) == 0;
    }
    return got == want;
}

// The program gave up before it connected: nothing on standard output, the
// given lines on standard error, status -1 (255), and no connection made.
void expect_start_up_failure(AddonRun& run, const std::vector<std::string>& err) {
    // Waiting for the exit comes first: after it both output files are complete and no connection
    // can still be on its way.
    auto status = await_exit(run.addon, "the program's exit after it failed to connect");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(run.out(), "");
    const auto got = lines_of(run.err());
    EXPECT_EQ(got.size(), err.size()) << run.err();
    // Runs to the shorter of the two lists, so a wrong count, already reported above, still shows
    // which lines differ.
    for (std::size_t i = 0; i < got.size() && i < err.size(); ++i) {
        EXPECT_TRUE(line_matches(err[i], got[i])) << "line " << i + 1 << " of standard error: want \"" << err[i]
                                                  << "\", got \"" << got[i] << "\"";
    }
    EXPECT_FALSE(run.sim.accept(100)) << "nothing reaches the simulator";
}

// What this machine's resolver says about `host`, as the program should.
std::string lookup_error(const char* host) {
    // The hints ask for IPv4 stream addresses only, since another family could give another error
    // for the same host.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host, nullptr, &hints, &found);
    if (code == 0) {
        freeaddrinfo(found);
        // A text the program would not print, so a resolver that does answer for this host makes
        // the comparison fail visibly.
        return "(it resolves)";
    }
    // getaddrinfo returns codes of its own, which gai_strerror turns into text; strerror would
    // misread them.
    return gai_strerror(code);
}

// What this machine says to a TCP connect to 255.255.255.255, as the program should.
std::string broadcast_connect_error() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = INADDR_BROADCAST;
    const int result = ::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Saved at once, because the close that follows may change errno.
    const int error = errno;
    ::close(s);
    return result == 0 ? "(it connects)" : std::strerror(error);
}

TEST(ProgramE2E, NoSettingsFileSaysWhichFileWhereAndWhyThenFailsToConnect) {
    AddonRun run;
    // The empty settings text stands for no file at all, as the expected "No such file or
    // directory" shows.
    ASSERT_TRUE(run.start(""));
    // The Windows program writes the directory the Windows way, Z:\tmp\...,
    // and there an empty host names this machine, so it needs no lookup
    // line; on Linux an empty host does not resolve.
    const std::string file_line = "*Cannot read the settings file orvandel.tovek in ";
    // These two lines are common to both systems; the others are inserted around them.
    std::vector<std::string> want = {"(CInSim)Critical: Cannot connect", "*Failed to connect to Live For Speed"};
    if (windows_program()) {
        // The connect line goes in while "Cannot connect" is still at index 0. After the insert at
        // the front, begin() + 1 would put it before that line instead of behind it.
        want.insert(want.begin() + 1, "(CInSim)Connecting to ...");  // the address this machine has
        want.insert(want.begin(), file_line + "...");
    } else {
        // The port of a missing file is 0; the connect goes to 255.255.255.255.
        want.insert(want.begin() + 1,
                    "(CInSim)Connecting to 255.255.255.255 port 0 failed: " + broadcast_connect_error() + ".");
        // canonical resolves symbolic links, as the working directory a program reads back from
        // the system has none. On Linux the order is then file, host, "Cannot connect", connect,
        // "Failed to connect".
        want.insert(want.begin(), {file_line + std::filesystem::canonical(run.dir.path()).string() +
                                       ": No such file or directory",
                                   "(CInSim)Cannot resolve host \"\": " + lookup_error("")});
    }
    expect_start_up_failure(run, want);
    const auto got = lines_of(run.err());
    ASSERT_FALSE(got.empty());
    const std::string dir_name = std::filesystem::path(run.dir.path()).filename().string();
    // The Windows expectation ends in "..." and leaves the directory and the reason open, so this
    // check and the next pin them for both systems.
    EXPECT_NE(got[0].find(dir_name), std::string::npos) << "names the working directory";
    const std::string reason = ": No such file or directory";
    EXPECT_TRUE(got[0].size() > reason.size() &&
                got[0].compare(got[0].size() - reason.size(), reason.size(), reason) == 0)
        << "ends with the reason: " << got[0];
}

TEST(ProgramE2E, HostThatIsNeitherANameNorADottedAddressIsNamedWithTheLookupError) {
    // An empty label: the resolver refuses it before it would ask a name
    // server, so the test never leaves the machine.
    const char* const host = "no..such.invalid";
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port(), {{2, host}})));
    const std::string host_line = std::string("(CInSim)Cannot resolve host \"") + host + "\": ";
    const std::string connect_line = "(CInSim)Connecting to 255.255.255.255 port " + std::to_string(run.sim.port()) +
                                     " failed: ";
    expect_start_up_failure(run, {windows_program() ? host_line + "..." : host_line + lookup_error(host),
                                  "(CInSim)Critical: Cannot connect",
                                  connect_line + (windows_program() ? "..." : broadcast_connect_error() + "."),
                                  "*Failed to connect to Live For Speed"});
    const auto err = lines_of(run.err());
    ASSERT_FALSE(err.empty());
    // A want that ends in "..." also accepts a line with nothing after the beginning, so the
    // length shows that some reason was printed.
    EXPECT_GT(err[0].size(), host_line.size()) << "the lookup error follows the host";
}

TEST(ProgramE2E, NothingListeningFailsToConnect) {
    std::uint16_t port;
    {
        // Lives only inside this block: it yields a real port number and stops listening at the
        // brace.
        SimPeer gone;
        port = gone.port();
    }
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(port)));
    const std::string where = "(CInSim)Connecting to 127.0.0.1 port " + std::to_string(port) + " failed: ";
    // The advice is expected after the refusal and repeats the port, so the command it shows can
    // be typed as it stands.
    const std::string advice = ". Nothing listens there: start InSim on that port in the simulator (/insim " +
                               std::to_string(port) + ") and check that line 5 of orvandel.tovek names it.";
    expect_start_up_failure(run, {"(CInSim)Critical: Cannot connect",
                                  windows_program() ? where + "..." : where + "Connection refused" + advice,
                                  "*Failed to connect to Live For Speed"});
}

// Descriptors of the test process that are not marked close-on-exec would
// reach the program and count against its limit.
void keep_descriptors_from_children() {
    // On Linux this directory has one entry for each open descriptor, named by its number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        // Standard input, output and error are left alone because the child needs them. The new
        // flag is added to those already set rather than replacing them.
        if (fd > 2) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
}

TEST(ProgramE2E, NoSocketForTheLinkFailsToConnect) {
    if (behind_launcher()) {
        GTEST_SKIP() << "the open-file limit would bind the launcher too; under Wine the scripted socket "
                        "library's socket-fails case covers this way out";
    }
#ifdef VISTRELLE_SANITIZED
    GTEST_SKIP() << "the sanitizers open a pipe for a memory check and /proc for the leak check, and the "
                    "limit that refuses the socket refuses those too; the plain build runs this case";
#endif
    AddonRun run;
    // The file is written here and the program started by hand, because the limit has to be set in
    // a shell that then becomes the program.
    run.dir.write("orvandel.tovek", settings_file(run.sim.port()));
    // Standard input, output, error and the settings file fill the four
    // descriptors allowed; the socket would need a fifth.
    const std::string program = addon_command(VISTRELLE_DEFAULT_BIN).back();
    // Must come before the start: an inherited descriptor would use up a place, and opening the
    // settings file could then fail instead of the socket.
    keep_descriptors_from_children();
    // The argument after the script becomes $0, so the path needs no quoting inside it. exec
    // replaces the shell, which makes the limit and the exit status the program's own.
    ASSERT_TRUE(run.addon.start({"/bin/sh", "-c", "ulimit -n 4 && exec \"$0\"", program},
                                run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));
    // No "Connecting to" line is expected, as the program fails before it has a socket to connect
    // with.
    expect_start_up_failure(run,
                            {"(CInSim)Critical: Cannot get socket handle", "*Failed to connect to Live For Speed"});
}

TEST(ProgramE2E, FirstPacketNotVersionGetsCloseRequestAndEnds) {
    AddonRun run;
    ASSERT_TRUE(run.start(settings_file(run.sim.port())));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));
    // A well-formed packet, so only its type is wrong for the first place, where the program waits
    // for IS_VER.
    ASSERT_TRUE(run.sim.send(sim_packets::tiny(2, 0)));
    auto close_request = await_packet(run.sim, "the close request after a first packet that is no IS_VER");
    ASSERT_TRUE(close_request);
    // The same type of packet as the keep-alive answer, with 02 as its last byte, which asks the
    // simulator to close the link.
    EXPECT_EQ(to_hex(*close_request), "04 03 00 02");
    EXPECT_TRUE(await_closed(run.sim, "the program to close the link after its close request"));
    auto status = await_exit(run.addon, "the program's exit after its close request");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(run.out(), "");
    // Only the closing line appears: the connect itself worked, so there is no connect error to
    // report.
    EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{"*Failed to connect to Live For Speed"});
}

TEST(ProgramE2E, SettingsWithCrLfLineEndsConnectTheSame) {
    AddonRun run;
    // Reaching the simulator shows that the port is read correctly with a carriage return behind
    // it.
    ASSERT_TRUE(run.start(settings_file(run.sim.port(), {{14, "crlf"}}, "\r\n")));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
    auto lines = read_greeting(run.sim);
    ASSERT_EQ(lines.size(), 6u);
    // A carriage return kept as part of the setting would stand after "crlf" and break the match.
    EXPECT_EQ(lines[3], "/msg ^1>> ^7Our facebook is: ^7crlf");
}

}  // namespace
