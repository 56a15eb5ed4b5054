// The Windows program's use of the socket library, seen call by call: under
// Wine, vistrelle.exe runs beside a scripted ws2_32.dll (tools/wine) that
// logs every start-up, socket, connect, send, receive, close and clean-up and
// fails where the case says. Only the Wine run (tools/wine/run-e2e) has the
// Windows program and that library; elsewhere these tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// Every case's expected standard error ends with one of these two lines: the first when the link
// never gets past the version reply, the second when it ends after the greeting was sent.
const char* const FAILED_TO_CONNECT = "*Failed to connect to Live For Speed";
const char* const FAILED_TO_RECEIVE = "*Failed to receive Live For Speed packages";
// A refused connect to `address` port 29999, in Wine's words for WSAECONNREFUSED.
std::string refused_at(const std::string& address) {
    return "(CInSim)Connecting to " + address +
           " port 29999 failed: Connection refused. Nothing listens there: start InSim on that port in the "
           "simulator (/insim 29999) and check that line 5 of orvandel.tovek names it.";
}

// IS_ISI with ReqI 1, Flags 32, Prefix "!", Interval 1000, an empty admin
// password and the name "^3Tovek^7DEV".
const std::string SEND_ISI =
    "send 2c 01 01 00 00 00 20 00 00 21 e8 03"
    " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    " 5e 33 54 6f 76 65 6b 5e 37 44 45 56 00 00 00 00";
// A greeting line: IS_MST, Size 68, Type 13; what follows varies by line.
const std::string SEND_CHAT_LINE = "send 44 0d 00 00 2f 6d 73 67 20...";  // "/msg "

// Standard output of the cases that get as far as the version reply. It is compared whole and in
// order, so the empty strings are blank lines the program has to print.
const std::vector<std::string> BANNER = {
    "", "", "*Facebook: Orvandel Tovek", "", "*Facebook from our team: Pelmar Team #1", "",
    "*Connected to LFS version: 0.7F, InSim created with the version: 9"};

// Unset and empty both come back as null, so callers need one test. The pointer refers to the
// environment itself, and a later setenv of the same name may invalidate it.
const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// A log line written as "text..." stands for any line that begins with text.
bool log_line_matches(const std::string& want, const std::string& got) {
    const std::string dots = "...";
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the dots.
    if (want.size() >= dots.size() && want.compare(want.size() - dots.size(), dots.size(), dots) == 0) {
        // Only the part before the dots is compared. SEND_CHAT_LINE thus checks the first 31
        // characters, and a logged line shorter than that does not match. Whatever follows is
        // accepted, a result such as " -> would block" included.
        return got.compare(0, want.size() - dots.size(), want, 0, want.size() - dots.size()) == 0;
    }
    // Without dots the whole line counts, so a call that failed unexpectedly, logged with " ->
    // error", does not pass for one that succeeded.
    return got == want;
}

// One scripted run and what it has to leave behind. The scenario name is handed to the scripted
// library through the environment and the host goes into the settings file. Entries of log may end
// in dots, while out and err must match exactly. The text in why appears only in failure messages.
struct Case {
    const char* scenario;
    const char* host;
    std::vector<std::string> log;
    std::vector<std::string> out;
    std::vector<std::string> err;
    const char* why;
};

// Holds the two paths and the Wine setting that all runs of a test share. SetUp points Wine at the
// scripted library once, then run() may be called any number of times, each call with a directory
// of its own.
class WinsockE2E : public ::testing::Test {
protected:
    void SetUp() override {
        fake_library = env("VISTRELLE_FAKE_WS2_32");
        program = env("VISTRELLE_BIN");
        if (fake_library == nullptr || program == nullptr || env("VISTRELLE_LAUNCHER") == nullptr) {
            GTEST_SKIP() << "needs the Windows program under Wine with the scripted ws2_32.dll: tools/wine/run-e2e";
        }
        const char* overrides = env("WINEDLLOVERRIDES");
        // Copied into a string because the setenv below may invalidate the pointer.
        saved_overrides = overrides != nullptr ? overrides : "";
        // Native first and only: a missing stand-in fails the start, never
        // falls back to the real library.
        const std::string with_fake = saved_overrides.empty() ? "ws2_32=n" : saved_overrides + ";ws2_32=n";
        // The entry is appended, so overrides already in force stay: "mscoree=" becomes
        // "mscoree=;ws2_32=n".
        setenv("WINEDLLOVERRIDES", with_fake.c_str(), 1);
    }

    void TearDown() override {
        if (fake_library != nullptr) setenv("WINEDLLOVERRIDES", saved_overrides.c_str(), 1);
        // Each run leaves its scenario name set; removing it keeps the last one from reaching
        // programs started by later tests.
        unsetenv("VISTRELLE_FAKE_WINSOCK");
    }

    void run(const Case& c) {
        // The trace is attached to every failure reported until run() returns, which tells apart
        // cases that share a scenario name, such as the three refused connects.
        SCOPED_TRACE(std::string(c.scenario) + " with host \"" + c.host + "\": " + c.why);
        TempDir dir;
        namespace fs = std::filesystem;
        // Beside the program, where the loader looks first.
        fs::copy_file(program, dir.file("vistrelle.exe"));
        // The copy must bear this name whatever the source file is called, since the loader
        // searches by name.
        fs::copy_file(fake_library, dir.file("ws2_32.dll"));
        dir.write("orvandel.tovek", settings_file(29999, {{2, c.host}}));
        setenv("VISTRELLE_FAKE_WINSOCK", c.scenario, 1);

        std::vector<std::string> command;
        // SetUp has made sure the variable is set. It is split at white space, so "wine" gives the
        // command "wine", then the program's path; quotes have no effect.
        std::istringstream launcher(env("VISTRELLE_LAUNCHER"));
        for (std::string word; launcher >> word;) command.push_back(word);
        command.push_back(dir.file("vistrelle.exe"));
        // Declared after dir and therefore destroyed before it, on an early return too.
        ChildProcess addon;
        // A failed start leaves only this run(), as nothing below would have output to read; the
        // next case still runs.
        ASSERT_TRUE(addon.start(command, dir.path(), dir.file("stdout.txt"), dir.file("stderr.txt")));
        // An empty result from a wait that ran out is unequal to 255 and fails here as well. The
        // files are read only after this wait, once the program has finished writing them.
        EXPECT_EQ(await_exit(addon, "the program's exit"), 255);

        const auto log = lines_of(dir.read("winsock.log"));
        // A wrong count does not end the check: the whole log is printed, and the loop below still
        // names the first call that differs.
        EXPECT_EQ(log.size(), c.log.size()) << dir.read("winsock.log");
        for (std::size_t i = 0; i < log.size() && i < c.log.size(); ++i) {
            EXPECT_TRUE(log_line_matches(c.log[i], log[i])) << "call " << i + 1 << ": want \"" << c.log[i]
                                                            << "\", got \"" << log[i] << "\"";
        }
        EXPECT_EQ(lines_of(dir.read("stdout.txt")), c.out);
        EXPECT_EQ(lines_of(dir.read("stderr.txt")), c.err);
    }

    const char* fake_library = nullptr;
    const char* program = nullptr;
    std::string saved_overrides;
};

TEST_F(WinsockE2E, StartUpConnectAndCleanUpOnEveryFailure) {
    // The socket is non-blocking from before the connect to its end.
    const std::vector<std::string> connected = {"WSAStartup 2.2", "socket 2 1", "ioctlsocket FIONBIO 1",
                                                "connect 127.0.0.1:29999"};
    // Returns a fresh list each time, the shared opening calls followed by the case's own, so
    // connected itself stays unchanged for the next row.
    auto then = [&connected](std::vector<std::string> more) {
        std::vector<std::string> all = connected;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The rows keep one rule: WSACleanup comes last whenever start-up succeeded, with closesocket
    // just before it whenever a socket was obtained. The greeting is six chat lines, so
    // "send-waits" logs seven sends: the first finds no room, and after the select that line is
    // sent again, followed by the other five.
    const Case cases[] = {
        {"startup-fails", "127.0.0.1", {"WSAStartup 2.2"}, {"(CInSim)Critical: Cannot create socket"},
         {FAILED_TO_CONNECT}, "nothing was started, so nothing is cleaned up; this line goes to standard output"},
        {"socket-fails", "127.0.0.1", {"WSAStartup 2.2", "socket 2 1", "WSACleanup"}, {},
         {"(CInSim)Critical: Cannot get socket handle", FAILED_TO_CONNECT}, "the library is cleaned up"},
        {"connect-refused", "localhost", then({"closesocket", "WSACleanup"}), {},
         {"(CInSim)Critical: Cannot connect", refused_at("127.0.0.1"), FAILED_TO_CONNECT},
         "a name goes through the resolver; the refusal names the address, the port, why and what to do"},
        {"connect-refused", "127.0.0.1", then({"closesocket", "WSACleanup"}), {},
         {"(CInSim)Critical: Cannot connect", refused_at("127.0.0.1"), FAILED_TO_CONNECT},
         "the resolver refuses dotted text, so the dotted reading gives the address"},
        {"connect-refused", "no such host",
         {"WSAStartup 2.2", "socket 2 1", "ioctlsocket FIONBIO 1", "connect 255.255.255.255:29999",
          "closesocket", "WSACleanup"},
         {},
         {"(CInSim)Cannot resolve host \"no such host\": error 11001", "(CInSim)Critical: Cannot connect",
          refused_at("255.255.255.255"), FAILED_TO_CONNECT},
         "neither a name nor a dotted address: the lookup error (WSAHOST_NOT_FOUND) is named, then "
         "255.255.255.255 is tried"},
        {"connect-no-answer", "127.0.0.1",
         {"WSAStartup 2.2", "socket 2 1", "ioctlsocket FIONBIO 1", "connect 127.0.0.1:29999",
          "select for the connection, 10 s", "closesocket", "WSACleanup"},
         {},
         {"(CInSim)No answer from 127.0.0.1 port 29999 within 10 s", "(CInSim)Critical: Cannot connect",
          FAILED_TO_CONNECT},
         "the connect under way is waited for with the 10-s limit, then given up and named"},
        {"connect-fails-later", "127.0.0.1",
         {"WSAStartup 2.2", "socket 2 1", "ioctlsocket FIONBIO 1", "connect 127.0.0.1:29999",
          "select for the connection, 10 s", "closesocket", "WSACleanup"},
         {},
         {"(CInSim)Critical: Cannot connect", refused_at("127.0.0.1"), FAILED_TO_CONNECT},
         "a failure in the exception set, with its error: a refusal, no line about an answer"},
        {"isi-send-fails", "127.0.0.1", then({SEND_ISI + " -> error", "closesocket", "WSACleanup"}), {},
         {FAILED_TO_CONNECT}, "no line of the link's own"},
        {"not-version", "127.0.0.1",
         then({SEND_ISI, "recv 4", "send 04 03 00 02", "closesocket", "WSACleanup"}), {}, {FAILED_TO_CONNECT},
         "the close request, then the socket closed and the library cleaned up"},
        {"close-request-fails", "127.0.0.1",
         then({SEND_ISI, "recv 4", "send 04 03 00 02 -> error", "closesocket", "WSACleanup"}), {},
         {FAILED_TO_CONNECT}, "closed and cleaned up directly"},
        {"closed-after-version", "127.0.0.1",
         then({SEND_ISI, "recv 20", SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE,
               SEND_CHAT_LINE, "recv 0", "closesocket", "WSACleanup"}),
         BANNER, {"(CInSim)The simulator at 127.0.0.1 port 29999 closed the link", FAILED_TO_RECEIVE},
         "no close request; the link's end, as the program ends, releases the socket and the library"},
        {"reset-after-version", "127.0.0.1",
         then({SEND_ISI, "recv 20", SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE,
               SEND_CHAT_LINE, "recv -> error", "closesocket", "WSACleanup"}),
         BANNER, {"(CInSim)The link to 127.0.0.1 port 29999 was reset", FAILED_TO_RECEIVE},
         "a reset (WSAECONNRESET) ends the program like a closed link, and is named"},
        {"send-waits", "127.0.0.1",
         then({SEND_ISI, "recv 20", SEND_CHAT_LINE /* -> would block */, "select for room to send, 5 s",
               SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE, SEND_CHAT_LINE,
               "recv 0", "closesocket", "WSACleanup"}),
         BANNER, {"(CInSim)The simulator at 127.0.0.1 port 29999 closed the link", FAILED_TO_RECEIVE},
         "a send that finds no room waits at most 5 s for the socket to become writable, then sends the same "
         "line whole: the socket never blocks"},
    };
    // One after another, because the scenario name lives in the environment of this process and
    // each run overwrites it.
    for (const Case& c : cases) run(c);
}

}  // namespace
