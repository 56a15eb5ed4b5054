// The Windows service wrapper's plain parts for the servers of the installed
// program: their names, the verbs, the access lists of their folders, the
// state the wrapper records and the lines `status` makes of it. The verbs
// themselves run under Wine's service manager and msiexec
// (tools/wine/run-msi-test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_verbs.h"
#include "folder_rights.h"
#include "server_name.h"
#include "server_state.h"
#include "service_options.h"

namespace {

TEST(ServerName, TakesWhatIsAFolderAndAServiceNameAsItIs) {
    struct Case {
        std::wstring name;
        bool valid;
        const char* why;
    };
    const Case cases[] = {
        {L"one", true, "plain letters"},
        {L"Demo_2.b-x", true, "case, digits, '_', '.' and '-' are kept"},
        {std::wstring(64, L'a'), true, "the longest"},
        {std::wstring(65, L'a'), false, "one too long"},
        {L"", false, "nothing"},
        {L"server one", false, "a blank would need quotes in sc commands"},
        {L"R&D", false, "'&' breaks cmd lines"},
        {L"a\\b", false, "a folder below"},
        {L"..", false, "the folder above"},
        {L".hidden", false, "a leading '.'"},
        {L"one.", false, "Windows drops a last '.' from a folder's name"},
        {L"Se\u00f1or", false, "letters outside ASCII differ by code page"},
        {L"con", false, "CON opens the console, not a folder"},
        {L"NUL.txt", false, "a device name before a '.' too"},
        {L"COM1", false, "a serial port"},
        {L"lpt9", false, "a printer port, any case"},
        {L"COM0", true, "no such port"},
        {L"console", true, "only the bare device names"},
    };
    for (const Case& c : cases) EXPECT_EQ(valid_server_name(c.name), c.valid) << c.why;
    EXPECT_EQ(server_service_name(L"one"), L"vistrelle-one");
}

TEST(ServiceVerbs, ReadsTheVerbsAndTheirServer) {
    struct Case {
        std::vector<std::wstring> args;
        Verb verb;
        std::wstring name;
        bool error;
        const char* why;
    };
    const Case cases[] = {
        {{}, Verb::service, L"", false, "no verb: the service itself"},
        {{L"--log-size", L"100"}, Verb::service, L"", false, "the service's own options are not verbs"},
        {{L"install"}, Verb::install, L"", false, "the .zip's folder"},
        {{L"uninstall"}, Verb::uninstall, L"", false, "the .zip's folder"},
        {{L"add", L"one"}, Verb::add, L"one", false, "a server"},
        {{L"start", L"one"}, Verb::start, L"one", false, "a server"},
        {{L"stop", L"one"}, Verb::stop, L"one", false, "a server"},
        {{L"remove", L"one"}, Verb::remove, L"one", false, "a server"},
        {{L"show", L"one"}, Verb::show, L"one", false, "a server"},
        {{L"status"}, Verb::status, L"", false, "every server"},
        {{L"stop-all"}, Verb::stop_all, L"", false, "the installer's"},
        {{L"start-all"}, Verb::start_all, L"", false, "the installer's"},
        {{L"remove-all"}, Verb::remove_all, L"", false, "the installer's"},
        {{L"add"}, Verb::add, L"", true, "the name missing"},
        {{L"add", L"a", L"b"}, Verb::add, L"", true, "two names"},
        {{L"add", L"R&D"}, Verb::add, L"", true, "not a server name"},
        {{L"status", L"one"}, Verb::status, L"", true, "status takes nothing"},
        {{L"install", L"x"}, Verb::install, L"", true, "install takes nothing"},
        {{L"ADD", L"one"}, Verb::service, L"", false, "verbs are lower case; the service refuses the rest"},
    };
    for (const Case& c : cases) {
        const Command command = parse_command(c.args);
        EXPECT_EQ(command.verb, c.verb) << c.why;
        EXPECT_EQ(command.name, c.name) << c.why;
        EXPECT_EQ(!command.error.empty(), c.error) << c.why << ": " << command.error;
    }
    EXPECT_NE(parse_command({L"add", L"R&D"}).error.find("\"R&D\" is no server name"), std::string::npos);
}

TEST(ServiceOptions, TakesTheServerOfTheInstalledProgram) {
    const ServiceOptions server = parse_service_options({L"--server", L"one"});
    EXPECT_TRUE(server.error.empty()) << server.error;
    EXPECT_EQ(server.server, L"one");
    EXPECT_EQ(server.log_limit, LOG_LIMIT_DEFAULT);
    const ServiceOptions both = parse_service_options({L"--server", L"one", L"--log-size", L"100"});
    EXPECT_TRUE(both.error.empty()) << both.error;
    EXPECT_EQ(both.server, L"one");
    EXPECT_EQ(both.log_limit, 100u);
    EXPECT_TRUE(parse_service_options({}).server.empty()) << "no --server: the program's own folder";

    struct Case {
        std::vector<std::wstring> args;
        const char* why;
    };
    const Case refused[] = {
        {{L"--server"}, "the name missing"},
        {{L"--server", L"a b"}, "not a server name"},
        {{L"--log-size", L"100", L"--server", L"one"}, "the server comes first"},
        {{L"--server", L"one", L"--server", L"two"}, "one server per service"},
        {{L"--server", L"one", L"--log-size"}, "the size missing"},
    };
    for (const Case& c : refused) EXPECT_FALSE(parse_service_options(c.args).error.empty()) << c.why;
}

TEST(FolderRights, OnlyAdministratorsAndTheServiceAccountGetIn) {
    // Written by hand from the access masks of winnt.h: FILE_ALL_ACCESS
    // 0x1F01FF; FILE_GENERIC_READ 0x120089; modify (read, write, execute,
    // DELETE) 0x1301BF, without FILE_DELETE_CHILD 0x40.
    EXPECT_EQ(server_folder_dacl(), "D:P(A;OICI;0x1f01ff;;;BA)(A;OICI;0x1301bf;;;LS)");
    EXPECT_EQ(settings_file_dacl(), "D:P(A;;0x1f01ff;;;BA)(A;;0x120089;;;LS)");
    EXPECT_EQ(FILE_MODIFY & 0x40u, 0u) << "the account could delete the settings file from the folder";
    EXPECT_EQ(FILE_READ & 0x2u, 0u) << "reading must not let the account write the settings file";
    EXPECT_EQ(protected_dacl({}), "D:P") << "no entry: no one gets in";
}

TEST(ServerStateFile, ReadsBackWhatTheWrapperWrote) {
    ServerState written;
    written.kind = ServerKind::failing;
    written.since = "2025-03-01 10:00:00";
    written.starts = 3;
    written.target = "127.0.0.1:29999";
    written.line = "*Failed to connect to Live For Speed";
    const std::string text = state_file_text(written);
    EXPECT_EQ(text, "state failing\r\nsince 2025-03-01 10:00:00\r\nstarts 3\r\ntarget 127.0.0.1:29999\r\n"
                    "line *Failed to connect to Live For Speed\r\n");
    ServerState read;
    ASSERT_TRUE(parse_state_file(text, read));
    EXPECT_EQ(read.kind, ServerKind::failing);
    EXPECT_EQ(read.since, written.since);
    EXPECT_EQ(read.starts, 3u);
    EXPECT_EQ(read.target, written.target);
    EXPECT_EQ(read.line, written.line);

    struct Case {
        std::string text;
        const char* why;
    };
    const Case refused[] = {
        {"", "empty: a file half written"},
        {"state failing\r\nsince x\r\n", "cut short"},
        {"state asleep\nsince x\nstarts 1\ntarget t\nline l\n", "an unknown state"},
        {"state linked\nsince x\nstarts -1\ntarget t\nline l\n", "a count with a sign"},
        {"state linked\nstarts 1\nsince x\ntarget t\nline l\n", "out of order"},
        {"state linked\nsince x\nstarts 1\ntarget t\nline l\nmore\n", "something after the last line"},
    };
    for (const Case& c : refused) {
        ServerState untouched;
        untouched.since = "kept";
        EXPECT_FALSE(parse_state_file(c.text, untouched)) << c.why;
        EXPECT_EQ(untouched.since, "kept") << c.why;
    }
}

// A watch on a clock the test sets, keeping every text it wrote.
struct Watched {
    std::string time = "2025-03-01 10:00:00";
    std::vector<std::string> written;
    ServerWatch watch{[this] { return time; }, [this](const std::string& text) { written.push_back(text); }};
};

TEST(ServerWatch, FollowsLinkFailuresAndTheSettingsRefusal) {
    Watched w;
    ASSERT_EQ(w.written.size(), 1u) << "the service's start is written at once";
    EXPECT_EQ(w.watch.state().kind, ServerKind::starting);

    w.watch.started("127.0.0.1:29999");
    w.watch.line("");
    w.watch.line("*Facebook: Orvandel Tovek");
    w.time = "2025-03-01 10:00:01";
    w.watch.line("*Connected to LFS version: 0.7F, InSim created with the version: 9");
    ServerState s = w.watch.state();
    EXPECT_EQ(s.kind, ServerKind::linked);
    EXPECT_EQ(s.since, "2025-03-01 10:00:01");
    EXPECT_EQ(s.target, "127.0.0.1:29999");

    // The link lost: failing since then; each start after it counts.
    w.time = "2025-03-01 11:00:00";
    w.watch.line("*Failed to receive Live For Speed packages");
    w.watch.ended(0xFFFFFFFFu);
    for (int restart = 0; restart < 2; ++restart) {
        w.time = "2025-03-01 11:00:0" + std::to_string(5 * (restart + 1));
        w.watch.started("127.0.0.1:29999");
        w.watch.line("*Failed to connect to Live For Speed");
        w.watch.ended(0xFFFFFFFFu);
    }
    s = w.watch.state();
    EXPECT_EQ(s.kind, ServerKind::failing);
    EXPECT_EQ(s.since, "2025-03-01 11:00:00") << "failing since the first failure, not the last";
    EXPECT_EQ(s.starts, 2u);
    EXPECT_EQ(s.line, "*Failed to connect to Live For Speed") << "the last failure's line";
    EXPECT_EQ(w.written.back(), state_file_text(s)) << "every change is written";

    // A settings line the add-on refuses: stopped by its settings, and a
    // stop of the service afterwards does not hide why.
    w.time = "2025-03-01 12:00:00";
    w.watch.started("127.0.0.1:29999");
    w.watch.line("*orvandel.tovek line 40: track_lights \"sideways\" is not one of: off, main, layout N");
    w.watch.ended(78);
    w.watch.stopped();
    s = w.watch.state();
    EXPECT_EQ(s.kind, ServerKind::refused);
    EXPECT_EQ(s.since, "2025-03-01 12:00:00");
    EXPECT_EQ(s.line, "*orvandel.tovek line 40: track_lights \"sideways\" is not one of: off, main, layout N");
}

TEST(ServerWatch, AStopAfterALinkIsAStop) {
    Watched w;
    w.watch.started("h:1");
    w.watch.line("*Connected to LFS version: 0.7G, InSim created with the version: 9");
    w.time = "2025-03-01 10:30:00";
    w.watch.stopped();
    EXPECT_EQ(w.watch.state().kind, ServerKind::stopped);
    EXPECT_EQ(w.watch.state().since, "2025-03-01 10:30:00");
    const std::size_t writes = w.written.size();
    w.watch.line("*Some other line");
    EXPECT_EQ(w.written.size(), writes) << "a plain line is no change of state";
}

TEST(StatusLine, TellsWhatTheServiceManagerDoesNot) {
    ServerState linked;
    linked.kind = ServerKind::linked;
    linked.since = "2025-03-01 10:00:01";
    linked.target = "127.0.0.1:29999";
    linked.line = "*Connected to LFS version: 0.7F, InSim created with the version: 9";
    ServerState failing;
    failing.kind = ServerKind::failing;
    failing.since = "2025-03-01 11:00:00";
    failing.starts = 4;
    failing.line = "*Failed to connect to Live For Speed";
    ServerState once = failing;
    once.starts = 1;
    ServerState refused;
    refused.kind = ServerKind::refused;
    refused.since = "2025-03-01 12:00:00";
    refused.line = "*orvandel.tovek line 40: track_lights \"sideways\" is not one of: off, main, layout N";
    ServerState stopped;
    stopped.kind = ServerKind::stopped;
    stopped.since = "2025-03-01 13:00:00";

    struct Case {
        ServiceRun run;
        const ServerState* state;
        bool example;
        std::string line;
        const char* why;
    };
    const Case cases[] = {
        {ServiceRun::running, &linked, false, "one: linked to 127.0.0.1:29999 (LFS 0.7F) since 2025-03-01 10:00:01",
         "linked: to what, since when"},
        {ServiceRun::running, &failing, false,
         "one: failing since 2025-03-01 11:00:00, started again 4 times since, last: \"*Failed to connect to Live "
         "For Speed\"",
         "RUNNING to the service manager, failing in truth"},
        {ServiceRun::running, &once, false,
         "one: failing since 2025-03-01 11:00:00, started again once since, last: \"*Failed to connect to Live For "
         "Speed\"",
         "one start"},
        {ServiceRun::stopped, &refused, false,
         "one: stopped by its settings since 2025-03-01 12:00:00: \"*orvandel.tovek line 40: track_lights "
         "\"sideways\" is not one of: off, main, layout N\"",
         "the refused line"},
        {ServiceRun::stopped, &stopped, false, "one: stopped since 2025-03-01 13:00:00", "stopped by a stop"},
        {ServiceRun::stopped, &linked, false, "one: stopped", "a wrapper that ended without a word: not linked"},
        {ServiceRun::stopped, nullptr, true,
         "one: not started: its orvandel.tovek is still the example; edit it, then: vistrelle-service start one",
         "added, never started"},
        {ServiceRun::running, &refused, false, "one: starting since 2025-03-01 12:00:00",
         "started again after a refusal: the old state is not the new run's"},
        {ServiceRun::running, nullptr, false, "one: running, nothing recorded yet", "no state file"},
        {ServiceRun::starting, &linked, false, "one: starting", "the service manager's own pending states"},
        {ServiceRun::absent, &linked, false,
         "one: no service vistrelle-one (the folder is kept; vistrelle-service add one registers it again)",
         "removed, the folder kept"},
    };
    for (const Case& c : cases) EXPECT_EQ(status_line("one", c.run, c.state, c.example), c.line) << c.why;
}

}  // namespace
