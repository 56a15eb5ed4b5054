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
#include "verb_messages.h"

namespace {

// A server's name serves as a folder name and, behind a prefix, as a service name, so one check
// has to satisfy both. Device names are matched on the part before a '.' and without regard to
// case, which is why NUL.txt and lpt9 fail, but on that whole part, so console passes.
TEST(ServerName, TakesWhatIsAFolderAndAServiceNameAsItIs) {
    struct Case {
        std::wstring name;
        bool valid;
        // Streamed into the failure message. The rows share one EXPECT line, so without this text
        // a failure would not tell which row it came from.
        const char* why;
    };
    // Several rows sit on either side of a limit: 64 letters pass and 65 fail, COM1 fails and COM0
    // passes, con fails and console passes. A rule loosened or tightened by one step turns one of
    // them.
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
    // The same prefix is spelled out in the expected texts of the StatusLine and VerbMessages
    // tests below, so a change of it has to be made there too.
    EXPECT_EQ(server_service_name(L"one"), L"vistrelle-one");
}

// parse_command answers in one of three ways: a verb to run, an error for a wrong command line, or
// a refusal for an installer's verb typed without its flag. The table checks verb, name, error and
// refusal on all rows, so it also fixes what the verb and name hold when the command is not to be
// run.
TEST(ServiceVerbs, ReadsTheVerbsAndTheirServer) {
    struct Case {
        // The arguments without the program's own name: the first element is already the verb.
        std::vector<std::wstring> args;
        // Checked on the error rows too. A known first word keeps its verb beside the error, as in
        // add without a name; an unknown one gives Verb::help, as in ADD one.
        Verb verb;
        // Stays empty whenever there is an error: add a b leaves "" and not "a". It is empty for
        // --server one as well, where parse_service_options is what reads the name.
        std::wstring name;
        bool error;
        // No row sets this together with error: the refused command line is well formed, and only
        // the installer's flag is missing.
        bool refused;
        const char* why;
    };
    // A request for help after a verb wins over that verb's own checks: log one -h is no bad
    // count, stop-all --help is no refusal, and remove one /? must not come back as Verb::remove.
    // As the first word it is strict instead, so --help x is an error.
    const Case cases[] = {
        {{}, Verb::help, L"", false, false, "nothing: the usage, never the service dispatcher"},
        {{L"--help"}, Verb::help, L"", false, false, "the usage"},
        {{L"-h"}, Verb::help, L"", false, false, "the usage"},
        {{L"/?"}, Verb::help, L"", false, false, "the usage, as Windows' own programs take it"},
        {{L"--help", L"x"}, Verb::help, L"", true, false, "--help takes nothing more"},
        {{L"--server", L"one"}, Verb::service, L"", false, false, "the service's command line"},
        {{L"--log-size", L"100"}, Verb::help, L"", true, false, "the service's options without a server"},
        {{L"install"}, Verb::help, L"", true, false, "the .zip's verbs are gone"},
        {{L"uninstall"}, Verb::help, L"", true, false, "the .zip's verbs are gone"},
        {{L"--service-name"}, Verb::help, L"", true, false, "the .zip's name request is gone"},
        {{L"add", L"one"}, Verb::add, L"one", false, false, "a server"},
        {{L"start", L"one"}, Verb::start, L"one", false, false, "a server"},
        {{L"stop", L"one"}, Verb::stop, L"one", false, false, "a server"},
        {{L"restart", L"one"}, Verb::restart, L"one", false, false, "a server"},
        {{L"remove", L"one"}, Verb::remove, L"one", false, false, "a server"},
        {{L"show", L"one"}, Verb::show, L"one", false, false, "a server"},
        {{L"log", L"one"}, Verb::log, L"one", false, false, "a server's log"},
        {{L"status"}, Verb::status, L"", false, false, "every server"},
        {{L"stop-all", L"--installer"}, Verb::stop_all, L"", false, false, "the installer's"},
        {{L"start-all", L"--installer"}, Verb::start_all, L"", false, false, "the installer's"},
        {{L"remove-all", L"--installer"}, Verb::remove_all, L"", false, false, "the installer's"},
        {{L"migrate", L"--installer"}, Verb::migrate, L"", false, false, "the installer's"},
        {{L"set-rights", L"--installer"}, Verb::set_rights, L"", false, false, "the installer's"},
        {{L"stop-all"}, Verb::stop_all, L"", false, true, "typed by hand: refused, not a wrong command line"},
        {{L"start-all"}, Verb::start_all, L"", false, true, "typed by hand"},
        {{L"remove-all"}, Verb::remove_all, L"", false, true, "never without the installer's flag"},
        {{L"migrate"}, Verb::migrate, L"", false, true, "typed by hand"},
        {{L"set-rights"}, Verb::set_rights, L"", false, true, "typed by hand"},
        {{L"remove-all", L"--Installer"}, Verb::remove_all, L"", true, false, "the flag is exact"},
        {{L"remove-all", L"--installer", L"x"}, Verb::remove_all, L"", true, false, "nothing after the flag"},
        {{L"add"}, Verb::add, L"", true, false, "the name missing"},
        {{L"add", L"a", L"b"}, Verb::add, L"", true, false, "two names"},
        {{L"add", L"R&D"}, Verb::add, L"", true, false, "not a server name"},
        {{L"add", L"one", L"--settings"}, Verb::add, L"", true, false, "the path missing"},
        {{L"add", L"one", L"--settings", L""}, Verb::add, L"", true, false, "an empty path"},
        {{L"start", L"one", L"--installer"}, Verb::start, L"", true, false, "the flag is no operator's"},
        {{L"status", L"one"}, Verb::status, L"", true, false, "status takes nothing"},
        {{L"log", L"one", L"0"}, Verb::log, L"", true, false, "no lines"},
        {{L"log", L"one", L"-3"}, Verb::log, L"", true, false, "a sign"},
        {{L"log", L"one", L"100001"}, Verb::log, L"", true, false, "past the most"},
        {{L"log", L"one", L"5", L"6"}, Verb::log, L"", true, false, "two counts"},
        {{L"ADD", L"one"}, Verb::help, L"", true, false, "verbs are lower case"},
        {{L"add", L"--help"}, Verb::help, L"", false, false, "a verb's --help: the usage, no server called --help"},
        {{L"stop", L"-h"}, Verb::help, L"", false, false, "a verb's -h: the usage, nothing stopped"},
        {{L"remove", L"one", L"/?"}, Verb::help, L"", false, false, "/? after a name: the usage, nothing removed"},
        {{L"stop-all", L"--help"}, Verb::help, L"", false, false, "the installer's verbs too"},
        {{L"log", L"one", L"-h"}, Verb::help, L"", false, false, "in place of the count"},
    };
    for (const Case& c : cases) {
        const Command command = parse_command(c.args);
        EXPECT_EQ(command.verb, c.verb) << c.why;
        EXPECT_EQ(command.name, c.name) << c.why;
        // Only whether there is a message is compared here, so its wording can change without
        // touching the table. The text is printed on a failure to show which check answered.
        EXPECT_EQ(!command.error.empty(), c.error) << c.why << ": " << command.error;
        EXPECT_EQ(!command.refusal.empty(), c.refused) << c.why << ": " << command.refusal;
    }
    // The message has to quote the name as typed, so the operator sees what was rejected. A search
    // instead of a comparison leaves the rest of the sentence free.
    EXPECT_NE(parse_command({L"add", L"R&D"}).error.find("\"R&D\" is no server name"), std::string::npos);
    // The path comes back unchanged, backslashes included.
    const Command settings = parse_command({L"add", L"one", L"--settings", L"C:\\old\\orvandel.tovek"});
    EXPECT_TRUE(settings.error.empty()) << settings.error;
    EXPECT_EQ(settings.settings, L"C:\\old\\orvandel.tovek");
    // Compared with the constant and not with a number, so the default can be changed in one
    // place.
    EXPECT_EQ(parse_command({L"log", L"one"}).lines, LOG_LINES_DEFAULT);
    EXPECT_EQ(parse_command({L"log", L"one", L"7"}).lines, 7u);
    // The largest count allowed. With 100001 refused in the table above, this fixes the upper
    // limit as inclusive.
    EXPECT_EQ(parse_command({L"log", L"one", L"100000"}).lines, 100000u);
}

TEST(ServiceVerbs, TheUsageNamesEveryVerb) {
    const std::string usage = usage_text();
    // The two blanks and the program's name in front tie the match to an entry of the usage, so a
    // verb that is merely mentioned in a sentence does not count. NAME after stop keeps stop-all
    // from standing in for it.
    for (const char* verb : {"add NAME [--settings PATH]", "start NAME", "stop NAME", "restart NAME", "remove NAME",
                             "status", "log NAME [N]", "show NAME", "--help", "stop-all --installer",
                             "start-all --installer", "remove-all --installer", "migrate --installer",
                             "set-rights --installer"})
        EXPECT_NE(usage.find(std::string("  vistrelle-service ") + verb), std::string::npos) << verb;
    EXPECT_EQ(usage.find("install-service"), std::string::npos) << "the .msi ships no such script";
    // The blanks around the word matter: without them the search would hit the --installer that
    // the usage has to contain.
    EXPECT_EQ(usage.find(" install "), std::string::npos) << "the .zip's verbs are gone";
    const std::string first = "usage, in a Command Prompt opened as administrator:\n";
    // Comparing from position 0 over the length of first asks for a beginning, not for a mention
    // somewhere. A usage shorter than first gives a nonzero result and fails as well.
    EXPECT_EQ(usage.compare(0, first.size(), first), 0);
}

TEST(ServiceVerbs, OnlyTheInstallersVerbsWantItsFlag) {
    // The two lists are kept by hand. A new Verb has to be added to one of them, as nothing in
    // this test notices a value that stands in neither.
    for (Verb v : {Verb::stop_all, Verb::start_all, Verb::remove_all, Verb::migrate, Verb::set_rights})
        EXPECT_TRUE(installer_verb(v));
    for (Verb v : {Verb::service, Verb::help, Verb::add, Verb::start, Verb::stop, Verb::restart, Verb::remove,
                   Verb::status, Verb::show, Verb::log})
        EXPECT_FALSE(installer_verb(v));
    // The sentence is fixed in full, with the verb's name put into it as the operator typed it:
    // remove-all with its hyphen, not the remove_all of the enum.
    EXPECT_EQ(parse_command({L"remove-all"}).refusal,
              "Not done: remove-all is the installer's, run when Vistrelle is installed, upgraded or removed; it is "
              "not for typing by hand.");
}

// These are the arguments that parse_command answers with Verb::service. The name goes through the
// same kind of check as for the operator's verbs, so "a b" is refused here too.
TEST(ServiceOptions, TakesTheServerOfTheInstalledProgram) {
    const ServiceOptions server = parse_service_options({L"--server", L"one"});
    EXPECT_TRUE(server.error.empty()) << server.error;
    EXPECT_EQ(server.server, L"one");
    // Leaving out --log-size is no error; the limit then is the default.
    EXPECT_EQ(server.log_limit, LOG_LIMIT_DEFAULT);
    const ServiceOptions both = parse_service_options({L"--server", L"one", L"--log-size", L"100"});
    EXPECT_TRUE(both.error.empty()) << both.error;
    EXPECT_EQ(both.server, L"one");
    EXPECT_EQ(both.log_limit, 100u);

    struct Case {
        std::vector<std::wstring> args;
        const char* why;
    };
    // The order is fixed: --server and its name first, then at most the log size. Known options in
    // another order are refused, which agrees with parse_command, where --log-size as the first
    // word is not taken for the service's command line.
    const Case refused[] = {
        {{L"--server"}, "the name missing"},
        {{L"--server", L"a b"}, "not a server name"},
        {{L"--log-size", L"100", L"--server", L"one"}, "the server comes first"},
        {{L"--server", L"one", L"--server", L"two"}, "one server per service"},
        {{L"--server", L"one", L"--log-size"}, "the size missing"},
    };
    for (const Case& c : refused) EXPECT_FALSE(parse_service_options(c.args).error.empty()) << c.why;
}

// The file is lines of a key, a blank and a value. This test first writes and reads back one
// state, then reads texts that differ from what state_file_text makes, and last the ones
// parse_state_file must turn down.
TEST(ServerStateFile, ReadsBackWhatTheWrapperWrote) {
    // note is left unset on purpose: the text expected below still ends in a note line with
    // nothing after its blank, so an empty value is written and not left out.
    ServerState written;
    written.kind = ServerKind::failing;
    written.since = "2025-03-01 10:00:00";
    written.starts = 3;
    written.target = "127.0.0.1:29999";
    written.line = "*Failed to connect to Live For Speed";
    written.next = "2025-03-01 10:00:20";
    const std::string text = state_file_text(written);
    EXPECT_EQ(text, "state failing\r\nsince 2025-03-01 10:00:00\r\nstarts 3\r\ntarget 127.0.0.1:29999\r\n"
                    "line *Failed to connect to Live For Speed\r\nnext 2025-03-01 10:00:20\r\nnote \r\n");
    ServerState read;
    // ASSERT, because the comparisons after it would only repeat the failure if nothing had been
    // read.
    ASSERT_TRUE(parse_state_file(text, read));
    EXPECT_EQ(read.kind, ServerKind::failing);
    EXPECT_EQ(read.since, written.since);
    EXPECT_EQ(read.starts, 3u);
    EXPECT_EQ(read.target, written.target);
    EXPECT_EQ(read.line, written.line);
    EXPECT_EQ(read.next, written.next);

    // Files of other wrappers: read for what they hold.
    const std::string five = "state linked\nsince x\nstarts 1\ntarget t\nline l\n";
    struct Readable {
        std::string text;
        std::string next;
        std::string note;
        const char* why;
    };
    // state, since, starts, target and line are required; next and note may be missing and then
    // read as empty. Lines are found by key and not by position, and they end in a bare line feed
    // here, where the text written above uses CR LF. A line with an unknown key is skipped as long
    // as it has a key and a value.
    const Readable readable[] = {
        {five, "", "", "the older wrapper's five lines"},
        {five + "next 2025-03-01 10:00:20\n", "2025-03-01 10:00:20", "", "a sixth line of its own key"},
        {five + "note its orvandel.tovek is still the example\n", "", "its orvandel.tovek is still the example",
         "a note alone"},
        {five + "colour blue\n", "", "", "a newer wrapper's key is passed over"},
        {five + "colour blue\nnote n\n", "", "n", "and what comes after it is still read"},
        {"note n\nline l\ntarget t\nstarts 1\nsince x\nstate linked\n", "", "n", "keys in any order"},
    };
    for (const Readable& r : readable) {
        // A new state for each row, so a next or note left over from the row before cannot pass
        // for one that was read.
        ServerState got;
        ASSERT_TRUE(parse_state_file(r.text, got)) << r.why;
        // The kind and the line are the same in all rows, so they are checked against fixed
        // values: the extra or reordered lines must not disturb them.
        EXPECT_EQ(got.kind, ServerKind::linked) << r.why;
        EXPECT_EQ(got.line, "l") << r.why;
        EXPECT_EQ(got.next, r.next) << r.why;
        EXPECT_EQ(got.note, r.note) << r.why;
    }

    struct Case {
        std::string text;
        const char* why;
    };
    // A missing required key is how a file cut short shows itself, and a last key without its
    // blank counts as missing. A known key given twice is refused rather than settled by the first
    // or the last one. "more" has no value and " more" has an empty key, so neither passes as a
    // newer wrapper's line.
    const Case refused[] = {
        {"", "empty: a file half written"},
        {"state linked\r\nsince x\r\nstarts 1\r\ntarget t\r\nline", "the last line cut before its value"},
        {"state failing\r\nsince x\r\n", "cut short"},
        {"state asleep\nsince x\nstarts 1\ntarget t\nline l\n", "an unknown state"},
        {"state linked\nsince x\nstarts -1\ntarget t\nline l\n", "a count with a sign"},
        {"state linked\nsince x\nstarts 1\ntarget t\n", "the line missing"},
        {five + "more\n", "a sixth line that holds no key"},
        {five + " more\n", "a sixth line that starts with a blank"},
        {five + "line again\n", "a sixth line repeating a key: which one holds?"},
        {five + "state failing\n", "the state twice"},
    };
    for (const Case& c : refused) {
        ServerState untouched;
        // A mark to show that a failed read leaves the caller's state alone. The row "state
        // failing, since x" has a readable since before the text turns out too short, so the
        // parser must not store values into the result as it goes.
        untouched.since = "kept";
        EXPECT_FALSE(parse_state_file(c.text, untouched)) << c.why;
        EXPECT_EQ(untouched.since, "kept") << c.why;
    }
}

// A watch on a clock the test sets, keeping every text it wrote.
struct Watched {
    std::string time = "2025-03-01 10:00:00";
    std::vector<std::string> written;
    // Declared last because its constructor already writes a text: time and written must exist by
    // then, and members are built in the order of declaration. Both functions hold this, so a copy
    // of a Watched would still use the clock and the list of the first one.
    ServerWatch watch{[this] { return time; }, [this](const std::string& text) { written.push_back(text); }};
};

// The calls follow the life of the add-on's process: started, then line for each line it prints,
// ended with its exit code, and waiting with the pause before the next start. stopped is for a
// stop of the service itself.
TEST(ServerWatch, FollowsLinkFailuresAndTheSettingsRefusal) {
    Watched w;
    ASSERT_EQ(w.written.size(), 1u) << "the service's start is written at once";
    EXPECT_EQ(w.watch.state().kind, ServerKind::starting);

    // The target is given here and kept: the line that reports the link does not name the address.
    w.watch.started("127.0.0.1:29999");
    // An empty line and an ordinary one come before the link, and neither may count as linked. The
    // clock moves on after them, so since shows which line made the change: 10:00:01, not
    // 10:00:00.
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
    // From here since has to stay at 11:00:00, through this line, the end of the process and both
    // failed restarts.
    w.watch.line("*Failed to receive Live For Speed packages");
    // The exit code as Windows hands it over, an unsigned 32-bit number: -1 reads as 0xFFFFFFFF.
    w.watch.ended(0xFFFFFFFFu);
    // Two failed rounds, so starts ends at 2: the start that led to the link is not counted.
    for (int restart = 0; restart < 2; ++restart) {
        w.time = restart == 0 ? "2025-03-01 11:00:05" : "2025-03-01 11:00:10";
        w.watch.started("127.0.0.1:29999");
        // The line worth keeping stands between two that give no cause. Keeping simply the first
        // or simply the last line of a failure would both miss it.
        w.watch.line("(CInSim)Critical: Cannot connect");
        w.watch.line("(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.");
        w.watch.line("*Failed to connect to Live For Speed");
        w.watch.ended(0xFFFFFFFFu);
        // The pause is in seconds and is recorded as a time of day: 11:00:10 on the clock plus 10
        // gives 11:00:20. The 11:00:15 of the first round is replaced.
        w.watch.waiting(10);
    }
    s = w.watch.state();
    EXPECT_EQ(s.kind, ServerKind::failing);
    EXPECT_EQ(s.since, "2025-03-01 11:00:00") << "failing since the first failure, not the last";
    EXPECT_EQ(s.starts, 2u);
    EXPECT_EQ(s.line, "(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.")
        << "the line that says why, not the one that only says it failed";
    EXPECT_EQ(s.next, "2025-03-01 11:00:20") << "the next start, 10 s after the last end";
    // What a reader finds in the file is thereby the same as what state() returns.
    EXPECT_EQ(w.written.back(), state_file_text(s)) << "every change is written";

    // A settings line the add-on refuses: stopped by its settings, and a
    // stop of the service afterwards does not hide why.
    w.time = "2025-03-01 12:00:00";
    w.watch.started("127.0.0.1:29999");
    w.watch.line("*orvandel.tovek line 40: track_lights \"sideways\" is not one of: off, main, layout N");
    // The exit code is what differs from the failures above: 78 after this line ends in refused,
    // where 0xFFFFFFFF left the state failing.
    w.watch.ended(78);
    w.watch.stopped();
    EXPECT_EQ(w.watch.state().next, "") << "a new start clears the next one";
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
    // After a link the same call does change the state, unlike after the refusal in the test
    // above, and since becomes the time of the stop instead of that of the link.
    w.watch.stopped();
    EXPECT_EQ(w.watch.state().kind, ServerKind::stopped);
    EXPECT_EQ(w.watch.state().since, "2025-03-01 10:30:00");
    // Counted after the stop, whose change of state is a write of its own. The line that follows
    // must add none, or the file would be rewritten for every line the add-on prints.
    const std::size_t writes = w.written.size();
    w.watch.line("*Some other line");
    EXPECT_EQ(w.written.size(), writes) << "a plain line is no change of state";
}

// status_line joins what the service manager says with what the wrapper recorded. The manager's
// state decides how far the record is believed: a linked record shows as linked only while the
// service runs, and is passed over when the service is stopped, starting or absent.
TEST(StatusLine, TellsWhatTheServiceManagerDoesNot) {
    ServerState linked;
    linked.kind = ServerKind::linked;
    linked.since = "2025-03-01 10:00:01";
    linked.target = "127.0.0.1:29999";
    // The version shown is cut from this line: "0.7F", up to the comma. The second "version:" with
    // its 9 must not be taken for it.
    linked.line = "*Connected to LFS version: 0.7F, InSim created with the version: 9";
    ServerState failing;
    failing.kind = ServerKind::failing;
    failing.since = "2025-03-01 11:00:00";
    failing.starts = 4;
    failing.line = "(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.";
    // Seen from the 11:03:20 passed in below, this is 40 s ahead, and the 11:00:00 of since is 200
    // s back, shown as 3 min 20 s.
    failing.next = "2025-03-01 11:04:00";
    ServerState unread = failing;
    // Only since is spoiled. The span is left out and the text printed as it stands, while the
    // next start still gets its "in 40 s".
    unread.since = "garbled";
    ServerState once = failing;
    once.starts = 1;
    // 20 s before the 11:03:20 passed in below. A next start already past is shown as "now", not
    // as a negative span.
    once.next = "2025-03-01 11:03:00";
    ServerState not_upgraded;
    not_upgraded.kind = ServerKind::stopped;
    not_upgraded.since = "2025-03-01 13:00:00";
    // The note takes the place of the date: the line expected for this state does not show the
    // 13:00:00 of since.
    not_upgraded.note = "its orvandel.tovek has errors: orvandel.tovek:3: error: port \"x\" is no number";
    ServerState refused;
    refused.kind = ServerKind::refused;
    refused.since = "2025-03-01 12:00:00";
    refused.line = "*orvandel.tovek line 40: track_lights \"sideways\" is not one of: off, main, layout N";
    ServerState stopped;
    stopped.kind = ServerKind::stopped;
    stopped.since = "2025-03-01 13:00:00";

    struct Case {
        ServiceRun run;
        // Null when there is no state file. Otherwise it points at one of the states above, which
        // have to outlive the table.
        const ServerState* state;
        // Whether the server's settings are still the example. It is set in one row, where it
        // turns a stopped server with no record into "not started" with the next step to take.
        bool example;
        std::string line;
        const char* why;
    };
    const Case cases[] = {
        {ServiceRun::running, &linked, false, "one: linked to 127.0.0.1:29999 (LFS 0.7F) since 2025-03-01 10:00:01",
         "linked: to what, since when"},
        {ServiceRun::running, &failing, false,
         "one: failing for 3 min 20 s (since 2025-03-01 11:00:00), started again 4 times, next start 2025-03-01 "
         "11:04:00 (in 40 s); why: \"(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.\"",
         "RUNNING to the service manager, failing in truth: how long, how often, when next, and why"},
        {ServiceRun::running, &once, false,
         "one: failing for 3 min 20 s (since 2025-03-01 11:00:00), started again once, next start now; why: "
         "\"(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.\"",
         "one start, the next one due"},
        {ServiceRun::running, &unread, false,
         "one: failing since garbled, started again 4 times, next start 2025-03-01 11:04:00 (in 40 s); why: "
         "\"(CInSim)Connecting to 127.0.0.1 port 29999 failed: Connection refused.\"",
         "a time it cannot read is shown as it is"},
        {ServiceRun::stopped, &not_upgraded, false,
         "one: stopped: the upgrade did not start it: its orvandel.tovek has errors: orvandel.tovek:3: error: port "
         "\"x\" is no number",
         "a server the upgrade left stopped says why"},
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
    // The time of day is an argument, so the spans in the expected lines come out the same on
    // every run.
    for (const Case& c : cases) EXPECT_EQ(status_line("one", c.run, c.state, c.example, "2025-03-01 11:03:20"), c.line) << c.why;
}

}  // namespace

namespace {

// What the verbs say, as the operator reads it and the Wine tests wait for it.
TEST(VerbMessages, SayWhatWasDoneAndWhatToDoNext) {
    const std::wstring settings = L"C:\\ProgramData\\Vistrelle\\one\\orvandel.tovek";
    struct Case {
        std::wstring said;
        std::wstring line;
        const char* why;
    };
    // Where a function takes a flag, both values have a row: restart_left tells running from
    // stopped, and add_not_started names the settings file only while it is the example.
    // start_type_text puts a number it has no words for into the text, as in "otherwise (1)", so
    // an unexpected type stays visible.
    const Case cases[] = {
        {no_such_server(L"Not started", L"one"),
         L"Not started: there is no service vistrelle-one; vistrelle-service add one makes it.", "an unknown server"},
        {still_the_example(L"Not started", settings, L"one"),
         L"Not started: C:\\ProgramData\\Vistrelle\\one\\orvandel.tovek is still the example: edit it (host, port, "
         L"admin password), then: vistrelle-service start one",
         "start refuses the example, naming the file to edit"},
        {runs_already(L"one"),
         L"vistrelle-one runs already: vistrelle-service restart one applies its settings again.",
         "start on a running server names restart"},
        {restart_left(L"one", true), L"vistrelle-one runs on with the settings it read at its start.",
         "a restart refused by the check leaves the server running"},
        {restart_left(L"one", false), L"vistrelle-one stays stopped.", "or stopped"},
        {stopped_line(L"one"),
         L"Stopped vistrelle-one; it no longer starts at boot (vistrelle-service start one starts it again).",
         "stop says the boot start went"},
        {started_line(L"Started", L"one"),
         L"Started vistrelle-one; it starts at every boot. vistrelle-service status tells how it goes, "
         L"vistrelle-service log one shows its lines.",
         "start says the boot start came"},
        {registered_line(L"one", "S-1-5-80-1-2-3-4-5"),
         L"Registered the service vistrelle-one: starts on demand, as NT AUTHORITY\\LocalService with its own "
         L"service SID S-1-5-80-1-2-3-4-5.",
         "add registers demand start, never boot"},
        {add_not_started(settings, true),
         L"Not started: C:\\ProgramData\\Vistrelle\\one\\orvandel.tovek is still the example. Edit it (host, port, "
         L"admin password), then start the server with:",
         "add of the example"},
        {add_not_started(settings, false),
         L"Not started yet: check and start it, and from then on at every boot, with:", "add never starts"},
        {moved_aside(L"C:\\ProgramData\\Vistrelle\\one", L"C:\\ProgramData\\Vistrelle\\one.old-20270104-190509",
                     "it is not owned by Administrators"),
         L"Moved aside C:\\ProgramData\\Vistrelle\\one to C:\\ProgramData\\Vistrelle\\one.old-20270104-190509: it is "
         L"not owned by Administrators; a fresh folder is made.",
         "add says what it did not adopt"},
        {took_back(L"C:\\ProgramData\\Vistrelle\\one"),
         L"Took back C:\\ProgramData\\Vistrelle\\one, made by vistrelle-service and kept by remove, as it is.",
         "and what it took back"},
        {start_type_text(START_AUTO), L"starts at boot", ""},
        {start_type_text(START_DEMAND), L"starts on demand", ""},
        {start_type_text(1), L"starts otherwise (1)", "SERVICE_SYSTEM_START: no service of ours"},
        {sid_type_text(SID_UNRESTRICTED), L"unrestricted", ""},
        {sid_type_text(SID_NONE), L"none", "an older wrapper's server"},
        {rights_held_line(L"C:\\x", "O:BAD:P", false), L"rights of C:\\x: Windows: O:BAD:P (NOT as asked)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.said, c.line) << c.why;

    // A second table, because these functions return narrow strings and the ones above wide
    // strings.
    struct Bytes {
        std::string said;
        std::string line;
        const char* why;
    };
    // For upgrade_line the braces hold whether the server was started and, if not, why. The first
    // flag after them says that it runs already, which gives "runs" although nothing was started.
    // The last one tells boot start from demand start: when false, the server stays stopped, as
    // the operator left it.
    const Bytes lines[] = {
        {upgrade_line("one", {true, ""}, false, true), "vistrelle-one: started", "started again by the upgrade"},
        {upgrade_line("one", {false, "its orvandel.tovek is still the example"}, false, true),
         "vistrelle-one: not started: its orvandel.tovek is still the example", "not started, and why"},
        {upgrade_line("one", {false, ""}, false, false),
         "vistrelle-one: stays stopped (it starts on demand: it was stopped)", "stopped by the operator"},
        {upgrade_line("one", {false, ""}, true, true), "vistrelle-one: runs", "migrate started it again"},
        {migrated_line("one", "S-1-5-80-1", {true, false, true, false}),
         "vistrelle-one: moved to its own service SID and the new rights (S-1-5-80-1); starts on demand",
         "an older server the operator had stopped"},
    };
    for (const Bytes& b : lines) EXPECT_EQ(b.said, b.line) << b.why;
}

}  // namespace
