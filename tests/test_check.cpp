// The settings checker: its findings on a table of files, what it prints, its
// exit status, and its chat-line figures against the lines the add-on sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chat_commands.h"
#include "chat_room.h"
#include "check_command.h"
#include "child_process.h"
#include "file_mode.h"
#include "pause_recording_clock.h"
#include "recording_sink.h"
#include "sim_peer.h"
#include "program.h"
#include "settings_check.h"
#include "temp_dir.h"
#include "waits.h"
#include "welcome_panel.h"

namespace {

// A clean 36-line file: labels on the ignored lines, a value on every setting
// line, each well inside the room its chat lines leave.
std::map<int, std::string> clean_lines() {
    std::map<int, std::string> lines;
    for (int line = 1; line <= 36; ++line) lines[line] = "label for line " + std::to_string(line + 1);
    lines[2] = "127.0.0.1";
    lines[5] = "29999";
    lines[8] = "Tr4ck-day";  // not the example's placeholder, which draws a warning
    lines[11] = "^3Start light ^7in progress";
    lines[14] = "facebook.example/team";
    lines[17] = "www.example.org";
    lines[20] = "^7Drive clean";
    lines[23] = "^3Rules";
    lines[24] = "^71. No wrecking";
    lines[25] = "^72. Blue flags";
    lines[26] = "^73. Rejoin";
    lines[27] = "^74. Fun";
    lines[30] = "^1Demo ^7Server";
    lines[33] = "^2GO";
    lines[36] = "^3!luz";
    return lines;
}

std::string file_of(const std::map<int, std::string>& lines, const std::string& line_end = "\n") {
    std::string text;
    for (const auto& [number, value] : lines) {
        (void)number;
        text += value + line_end;
    }
    return text;
}

// `changes` by line number; lines past 36 must follow each other with no gap.
std::string clean_file_with(std::map<int, std::string> changes) {
    // clean_lines() builds a new map on each call, so one case's changes cannot reach another. A
    // key up to 36 replaces the clean value; a larger key appends a line below the settings. An
    // empty string still takes up its line, which is how the cases blank a setting without moving
    // those after it.
    auto lines = clean_lines();
    for (auto& [number, value] : changes) lines[number] = value;
    return file_of(lines);
}

// The first `n` lines of the clean file.
std::string clean_head(int n) {
    std::map<int, std::string> lines;
    for (const auto& [number, value] : clean_lines()) {
        if (number <= n) lines[number] = value;
    }
    return file_of(lines);
}

// Feeds the text to the checker through a string stream, so these cases need no file on disk and
// no file mode comes into play. The mode findings are tested further down through run_check, which
// takes a path.
SettingsCheck check_text(const std::string& text) {
    std::istringstream in(text);
    return check_settings(in);
}

using Seen = std::tuple<Severity, Problem, int>;

// Reduces the findings to what the table compares: severity, problem and line, without the
// message. Sorting removes the order in which the checker reports them. Duplicates stay, so a
// problem reported twice for the same line makes the comparison fail.
std::vector<Seen> seen_of(const SettingsCheck& check) {
    std::vector<Seen> seen;
    for (const Finding& f : check.findings) seen.emplace_back(f.severity, f.problem, f.line);
    std::sort(seen.begin(), seen.end());
    return seen;
}

constexpr Severity E = Severity::error;
constexpr Severity W = Severity::warning;

// One row of the table. The name becomes part of a GoogleTest test name, so it must be unique and
// hold only letters, digits and underscores; a blank or a dash would make the test registration
// fail.
struct FileCase {
    const char* name;
    // The whole file as bytes, line ends included, so that a case can also try a missing last line
    // feed, CR LF ends or a zero byte.
    std::string text;
    std::vector<Seen> expected;  // in any order
    const char* why;             // why the file earns these findings
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Builds the table anew on each call. The rows cover the settings in turn, and most limits come in
// pairs: the longest text that passes and the same text one character longer. When a limit
// changes, both rows of its pair have to move together.
std::vector<FileCase> file_cases() {
    const std::string x99(99, 'x');
    const std::string x100(100, 'x');
    return {
        {"clean", clean_file_with({}), {}, "every value fits and is plain ASCII"},
        {"clean_crlf", file_of(clean_lines(), "\r\n"), {}, "CR LF line ends are line ends, not values"},
        {"forty_lines", clean_file_with({{37, x100}, {38, x100}, {40, "\x01"}}), {},
         "lines after 36 are notes, whatever their length or bytes"},
        {"track_lights_main", clean_file_with({{37, "note"}, {38, "track_lights = main"}}), {},
         "a track_lights line the add-on takes"},
        {"track_lights_refused", clean_file_with({{37, "track_lights = layout 64"}}),
         {{E, Problem::track_lights, 37}}, "the add-on would end with status 78"},
        {"track_lights_twice", clean_file_with({{37, "track_lights = main"}, {38, "note"}, {39, "track_lights = off"}}),
         {{E, Problem::track_lights, 39}}, "two lines: the second one is refused"},
        {"track_lights_below_long_line", clean_file_with({{14, x100}, {37, "track_lights = bogus"}}),
         {{E, Problem::long_line, 14}, {W, Problem::chat_cut, 14}},
         "nothing after a long line is read, a bad track_lights line neither"},
        {"reaction_times_on", clean_file_with({{37, "reaction_times = on"}}), {}, "a reaction_times line the add-on takes"},
        {"reaction_times_refused", clean_file_with({{37, "note"}, {38, "reaction_times = yes"}}),
         {{E, Problem::reaction_times, 38}}, "the add-on would end with status 78"},
        {"reaction_times_twice", clean_file_with({{37, "reaction_times = on"}, {38, "reaction_times = on"}}),
         {{E, Problem::reaction_times, 38}}, "two lines: the second one is refused"},
        {"light_from_admins", clean_file_with({{37, "light_from = admins"}}), {}, "a light_from line the add-on takes"},
        {"light_from_refused", clean_file_with({{37, "note"}, {38, "light_from = everyone"}}),
         {{E, Problem::light_from, 38}}, "the add-on would end with status 78"},
        {"light_from_twice", clean_file_with({{37, "light_from = admins"}, {38, "light_from = anyone"}}),
         {{E, Problem::light_from, 38}}, "two lines: the second one is refused"},
        {"lookalike_dash", clean_file_with({{37, "note"}, {38, "track-lights = main"}}), {{W, Problem::lookalike, 38}},
         "a mistyped name: a note to the add-on, most likely meant as the setting"},
        {"lookalike_nbsp", clean_file_with({{37, "light_from\xC2\xA0= admins"}}), {{W, Problem::lookalike, 37}},
         "a no-break space is no blank"},
        {"lookalikes_beyond_kept",
         clean_file_with({{37, "track-lights = main"}, {38, "track_light = main"}, {39, "lightfrom = admins"},
                          {40, "Light-From = admins"}, {41, "track lights = main"}}),
         {{W, Problem::lookalike, 37}, {W, Problem::lookalike, 38}, {W, Problem::lookalike, 39},
          {W, Problem::lookalike, 40}, {W, Problem::lookalike, 0}},
         "four named with their lines, the fifth counted"},
        {"notes_about_lights", clean_file_with({{37, "track lights are off on this server"}, {38, "# light from the left"}}),
         {}, "prose stays a note"},
        {"placeholder_password", clean_file_with({{8, "change-me"}}), {{W, Problem::placeholder_password, 8}},
         "the example's password was never replaced"},
        {"placeholder_inside_password", clean_file_with({{8, "change-me-2"}}), {},
         "only the placeholder itself, not a password that begins like it"},
        {"ignored_line_of_99", clean_file_with({{13, x99}}), {}, "99 characters still fit a line"},
        {"port_with_sign", clean_file_with({{5, "+29999"}}), {}, "a sign is part of the number"},
        {"latin1_byte", clean_file_with({{30, "Caf\xE9"}}), {}, "one byte per letter is what the simulator shows"},
        {"lone_continuation_byte", clean_file_with({{30, "a\x80z"}}), {}, "no lead byte, so not UTF-8"},

        {"host_empty", clean_file_with({{2, ""}}), {{E, Problem::host_empty, 2}}, "nothing to connect to"},
        {"host_trailing_blank", clean_file_with({{2, "127.0.0.1 "}}), {{E, Problem::host_blanks, 2}},
         "the blank goes into the name lookup"},
        {"host_leading_tab", clean_file_with({{2, "\tlocalhost"}}),
         {{E, Problem::host_blanks, 2}, {W, Problem::control, 2}}, "a tab is a blank and a control character"},
        {"host_stray_cr", clean_file_with({{2, "localhost\r\r"}}),
         {{E, Problem::host_blanks, 2}, {W, Problem::control, 2}},
         "only the CR right before the LF belongs to the line end"},

        {"long_line_1", clean_file_with({{1, x100}}),
         {{E, Problem::long_line, 1}, {E, Problem::host_empty, 2}, {E, Problem::port_zero, 5}},
         "an ignored line still empties every setting after it"},
        {"long_line_14", clean_file_with({{14, x100}}),
         {{E, Problem::long_line, 14}, {W, Problem::chat_cut, 14}}, "facebook_text keeps 99, past its room of 32"},
        {"long_line_36", clean_file_with({{36, x100 + "yz"}}), {{E, Problem::long_line, 36}},
         "the last line cut: nothing later to empty"},

        {"port_empty", clean_file_with({{5, ""}}), {{E, Problem::port_zero, 5}}, "no digits give port 0"},
        {"port_letters", clean_file_with({{5, "port"}}), {{E, Problem::port_zero, 5}}, "no digits give port 0"},
        {"port_zero", clean_file_with({{5, "0"}}), {{E, Problem::port_zero, 5}}, "port 0 is no port"},
        {"port_65536", clean_file_with({{5, "65536"}}), {{E, Problem::port_range, 5}}, "wraps to 0"},
        {"port_65537", clean_file_with({{5, "65537"}}), {{E, Problem::port_range, 5}}, "wraps to 1"},
        {"port_minus_1", clean_file_with({{5, "-1"}}), {{E, Problem::port_range, 5}}, "wraps to 65535"},
        {"port_huge", clean_file_with({{5, "99999999999999999999999"}}), {{E, Problem::port_range, 5}},
         "clamps, then wraps"},
        {"port_leading_blanks", clean_file_with({{5, "  29999"}}), {{W, Problem::port_skipped, 5}},
         "the blanks are skipped"},
        {"port_trailing_text", clean_file_with({{5, "29999 # insim"}}), {{W, Problem::port_skipped, 5}},
         "the rest after the digits is skipped"},
        {"port_zero_with_text", clean_file_with({{5, "0x7530"}}),
         {{E, Problem::port_zero, 5}, {W, Problem::port_skipped, 5}}, "hex is not read: 0, then \"x7530\" skipped"},

        {"empty_file", "", {{W, Problem::short_file, 0}, {E, Problem::host_empty, 2}, {E, Problem::port_zero, 5}},
         "every setting is empty"},
        {"five_lines", clean_head(5), {{W, Problem::short_file, 0}}, "host and port only"},
        {"thirty_five_lines", clean_head(35), {{W, Problem::short_file, 0}}, "panel_text_b left empty"},
        {"no_final_line_feed", file_of(clean_lines()).substr(0, file_of(clean_lines()).size() - 1), {},
         "the last line needs no line feed"},

        {"facebook_32", clean_file_with({{14, std::string(32, 'f')}}), {}, "fits all three lines exactly"},
        {"facebook_33", clean_file_with({{14, std::string(33, 'f')}}), {{W, Problem::chat_cut, 14}},
         "one over the room of 32"},
        {"web_39", clean_file_with({{17, std::string(39, 'w')}}), {}, "fits exactly"},
        {"web_40", clean_file_with({{17, std::string(40, 'w')}}), {{W, Problem::chat_cut, 17}}, "room 39"},
        {"light_58", clean_file_with({{11, std::string(58, 'l')}}), {}, "fits exactly"},
        {"light_59", clean_file_with({{11, std::string(59, 'l')}}), {{W, Problem::chat_cut, 11}}, "room 58"},
        {"server_name_38", clean_file_with({{30, std::string(38, 's')}}), {}, "fits exactly"},
        {"server_name_39", clean_file_with({{30, std::string(39, 's')}}), {{W, Problem::chat_cut, 30}}, "room 38"},
        {"welcome_extra_51", clean_file_with({{20, std::string(51, 'e')}}), {}, "fits exactly"},
        {"welcome_extra_52", clean_file_with({{20, std::string(52, 'e')}}), {{W, Problem::chat_cut, 20}},
         "room 51"},
        {"info_line_99", clean_file_with({{23, x99}}), {}, "buttons hold far more than a chat line"},
        {"host_99", clean_file_with({{2, std::string(99, 'h')}}), {}, "the host is never put in a chat line"},

        {"utf8_two_bytes", clean_file_with({{30, "Caf\xC3\xA9"}}), {{W, Problem::utf8, 30}}, "e acute in UTF-8"},
        {"utf8_three_bytes", clean_file_with({{33, "\xE2\x82\xAC"}}), {{W, Problem::utf8, 33}}, "the euro sign"},
        {"utf8_in_password", clean_file_with({{8, "p\xC3\xA4ss"}}), {{W, Problem::utf8, 8}},
         "the password is checked too"},
        {"overlong_form", clean_file_with({{30, "a\xC0\xAFz"}}), {}, "C0 AF is no UTF-8 character"},
        {"control_tab", clean_file_with({{23, "a\tb"}}), {{W, Problem::control, 23}}, "a tab"},
        {"control_lone_cr", clean_file_with({{24, "a\rb"}}), {{W, Problem::control, 24}}, "a CR inside the line"},
        {"control_escape", clean_file_with({{36, "\x1b[1m"}}), {{W, Problem::control, 36}}, "ESC"},
        {"control_delete", clean_file_with({{11, "go\x7f"}}), {{W, Problem::control, 11}}, "DEL"},
        {"zero_byte", clean_file_with({{20, std::string("ab\0cd", 5)}}), {{W, Problem::control, 20}},
         "a zero byte ends the value early"},
        {"several_at_once", clean_file_with({{2, ""}, {5, " 1"}, {14, std::string(40, 'f') + "\xC3\xA9"}}),
         {{E, Problem::host_empty, 2},
          {W, Problem::port_skipped, 5},
          {W, Problem::chat_cut, 14},
          {W, Problem::utf8, 14}},
         "each problem is reported on its own"},
    };
}

// Carries nothing but the row under test. GoogleTest makes a new fixture object for each row, so
// rows cannot influence each other.
class CheckFiles : public ::testing::TestWithParam<FileCase> {};

// Compares the full list of findings, so an extra finding fails a row just as a missing one does.
// Rows with an empty list prove that the checker stays silent.
TEST_P(CheckFiles, FindsExactlyTheExpectedProblems) {
    const FileCase& c = GetParam();
    // GetParam() gives a const reference to the row, so the sort needs a copy. It must use the
    // same tuple order as seen_of, or equal sets of findings would compare as different.
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    const SettingsCheck check = check_text(c.text);
    // Gathered only for the failure text: the tuples print as bare enum values, while the messages
    // tell a reader what the checker actually said.
    std::string messages;
    for (const Finding& f : check.findings) messages += "\n  line " + std::to_string(f.line) + ": " + f.message;
    EXPECT_EQ(seen_of(check), expected) << c.why << messages;
}

// Registers one test per row and names it after the row, for example
// Table/CheckFiles.FindsExactlyTheExpectedProblems/port_65536, so a single row can be picked with
// --gtest_filter. ValuesIn copies the rows, so the temporary vector need not outlive this
// statement.
INSTANTIATE_TEST_SUITE_P(Table, CheckFiles, ::testing::ValuesIn(file_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The table only shows that a CR LF file draws no findings. This test also compares the stored
// values slot by slot, where a CR left at the end of a value would show up as a difference.
TEST(CheckSettings, CrLfFileGivesTheSameValuesAsLf) {
    const SettingsCheck lf = check_text(file_of(clean_lines(), "\n"));
    const SettingsCheck crlf = check_text(file_of(clean_lines(), "\r\n"));
    for (const SettingSlot& slot : SETTING_SLOTS) {
        EXPECT_EQ(value_of(crlf.settings, slot), value_of(lf.settings, slot)) << slot.name;
    }
    // Pins one real value. Without it the loop above would also pass if both readings had produced
    // nothing but empty settings.
    EXPECT_EQ(value_of(crlf.settings, *find_slot("server_name")), "^1Demo ^7Server");
}

// Returns the message of the first finding with this problem. If there is none, the text returned
// instead makes a search for expected words fail and shows up in the output. A check that some
// word is absent would pass on it, though, so such checks need a positive one on the same message
// beside them.
std::string message_of(const SettingsCheck& check, Problem problem) {
    for (const Finding& f : check.findings) {
        if (f.problem == problem) return f.message;
    }
    return "(no such finding)";
}

TEST(CheckSettings, LongLineNamesExactlyTheSettingsItEmpties) {
    const auto check = check_text(clean_file_with({{14, std::string(120, 'x')}}));
    const std::string message = message_of(check, Problem::long_line);
    for (const char* emptied : {"web_text", "welcome_extra_text", "info_line_1", "info_line_5", "server_name",
                                "panel_text_a", "panel_text_b"}) {
        // Checks both sides of the claim: the message names the setting, and the value the checker
        // holds for it really is empty.
        EXPECT_NE(message.find(emptied), std::string::npos) << emptied << " in: " << message;
        EXPECT_EQ(value_of(check.settings, *find_slot(emptied)), "");
    }
    for (const char* kept : {"host", "port", "admin_password", "light_message"}) {
        // This is a plain substring search, so the message may not contain "host" or "port" even
        // inside a longer word. Keep that in mind when rewording it.
        EXPECT_EQ(message.find(kept), std::string::npos) << kept << " in: " << message;
    }
    EXPECT_NE(message.find("facebook_text"), std::string::npos) << "the line's own setting is cut: " << message;
}

TEST(CheckSettings, ShortFileNamesTheSettingsLeftEmpty) {
    const std::string message = message_of(check_text(clean_head(26)), Problem::short_file);
    EXPECT_NE(message.find("26 lines"), std::string::npos) << message;
    for (const char* empty : {"info_line_5", "server_name", "panel_text_a", "panel_text_b"}) {
        EXPECT_NE(message.find(empty), std::string::npos) << empty << " in: " << message;
    }
    EXPECT_EQ(message.find("info_line_4"), std::string::npos) << "line 26 was read: " << message;
}

// 32 characters fill the room exactly and the four letters after them are lost, so the message
// must give the number 32 and quote just "LOST". One value goes into several chat lines, and the
// message has to name each place where the cut will be seen.
TEST(CheckSettings, ChatCutGivesTheRoomAndTheLostTail) {
    const std::string text = std::string(32, 'f') + "LOST";
    const std::string message = message_of(check_text(clean_file_with({{14, text}})), Problem::chat_cut);
    EXPECT_NE(message.find("room for 32"), std::string::npos) << message;
    EXPECT_NE(message.find("\"LOST\""), std::string::npos) << message;
    for (const char* where : {"greeting line 4", "!fb", "welcome line 4"}) {
        EXPECT_NE(message.find(where), std::string::npos) << where << " in: " << message;
    }
}

// An out-of-range number is still turned into a port, so the message names the resulting one:
// 65537 gives 1 and -1 gives 65535. For " 10000 x" the blank in front and the text behind are
// skipped, and 10000 is what remains.
TEST(CheckSettings, PortMessagesSayWhatTheAddOnUses) {
    EXPECT_NE(message_of(check_text(clean_file_with({{5, "65537"}})), Problem::port_range).find("port 1"),
              std::string::npos);
    EXPECT_NE(message_of(check_text(clean_file_with({{5, "-1"}})), Problem::port_range).find("port 65535"),
              std::string::npos);
    EXPECT_NE(message_of(check_text(clean_file_with({{5, " 10000 x"}})), Problem::port_skipped).find("10000"),
              std::string::npos);
}

// The string is built with its length, 10 bytes. Tab and CR become letter escapes, the other
// unprintable bytes and those above ASCII become \x and two capital hex digits. Backslash and
// double quote are escaped as well, so the end of a quoted value stays unmistakable.
TEST(Quoted, EscapesEverythingAConsoleCannotShow) {
    EXPECT_EQ(quoted("^3Hi there"), "\"^3Hi there\"");
    EXPECT_EQ(quoted(std::string("a\tb\rc\x1b\x7f\xE9\\\"", 10)), "\"a\\tb\\rc\\x1B\\x7F\\xE9\\\\\\\"\"");
}

// ---- the command: output, password, exit status ----

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Calls the command inside the test process with string streams in place of the console, which
// keeps output, errors and status apart. The tests named CheckProgram run the built program
// instead.
CommandRun run_on(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_check(args, out, err);
    return {status, out.str(), err.str()};
}

// Writes `content` as `name` in `dir` with `mode`, and returns its path.
std::string write_with_mode(const TempDir& dir, const std::string& name, const std::string& content,
                            std::filesystem::perms mode) {
    // The file has to exist before its mode can be set. Replacing the mode outright, and not
    // adding bits to it, makes the result independent of the umask under which the file was
    // created. Setting the mode last also lets a row ask for a read-only file.
    dir.write(name, content);
    std::filesystem::permissions(dir.file(name), mode, std::filesystem::perm_options::replace);
    return dir.file(name);
}

// A live settings file as the operator's guide installs it: only its contents draw findings.
constexpr auto MODE_0640 =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;

// Sets the mode to 0640, so that the warning about a file readable by everyone does not mix into
// tests that count findings or compare the summary line. The result holds copies of the output and
// refers to nothing in the directory.
CommandRun run_on_file(const std::string& content) {
    TempDir dir;
    return run_on({write_with_mode(dir, "settings.txt", content, MODE_0640)});
}

// The searched texts include the column padding: the line number is right-aligned to two places
// and the name is padded to 20 columns. Changing the layout of the listing therefore breaks this
// test and the ones for the named settings below.
TEST(CheckCommand, PrintsEverySettingWithItsLineAndValue) {
    const auto run = run_on_file(clean_file_with({}));
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.out << run.err;
    EXPECT_NE(run.out.find("line  2  host                \"127.0.0.1\""), std::string::npos) << run.out;
    // The port row shows the text as written and then the number made of it, so that a wrapped or
    // shortened port is visible next to its source.
    EXPECT_NE(run.out.find("line  5  port                \"29999\" -> port 29999"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("line 36  panel_text_b        \"^3!luz\""), std::string::npos) << run.out;
    for (const SettingSlot& slot : SETTING_SLOTS) {
        EXPECT_NE(run.out.find(slot.name), std::string::npos) << slot.name;
    }
    EXPECT_NE(run.out.find("no errors, no warnings"), std::string::npos) << run.out;
}

TEST(CheckCommand, ExplainsTheTrackLightsLine) {
    struct Row {
        std::map<int, std::string> below;
        std::string shown;
        const char* why;
    };
    // Shared by the two rows where "off" comes from a line in the file. The row without a line is
    // spelled out in full, because its explanation stands in the middle of the sentence.
    const std::string off = "off: the track's start lights are left alone";
    const Row rows[] = {
        {{}, "line --  track_lights        off (no track_lights line): the track's start lights are left alone",
         "no line: off, and the row says why"},
        {{{37, "track_lights = off"}}, "line 37  track_lights        " + off, "off said in words"},
        {{{37, "track_lights ="}}, "line 37  track_lights        " + off, "an empty value is off"},
        {{{37, "note"}, {38, "TRACK_LIGHTS = Main"}},
         "line 38  track_lights        main: the track's main start lights follow !luz (the add-on identifies "
         "with InSim version 8)",
         "main, and the version it needs"},
        {{{37, "note"}, {38, ""}, {39, "note"}, {40, "track_lights = layout 7"}},
         "line 40  track_lights        layout 7: the layout's start lights of group 7 follow !luz",
         "a layout group"},
        {{{37, "track_lights = layout 64"}},
         "line 37  track_lights        refused: the add-on does not start (see below)", "a refused value"},
    };
    for (const Row& row : rows) {
        const auto run = run_on_file(clean_file_with(row.below));
        // The line feeds on both sides make this a match of the whole row, so extra words before
        // or after the expected text fail it too.
        EXPECT_NE(run.out.find("\n  " + row.shown + "\n"), std::string::npos) << row.why << ":\n" << run.out;
        // Holds for a file of 40 lines as well as for one of 36: the count covers the fixed part
        // of the file only, and lines found by name lie outside it.
        EXPECT_NE(run.out.find("36 of 36 lines read"), std::string::npos) << row.why << ": lines below are not counted";
    }
}

// Built like the track_lights test, with one more state. When another named line is refused, a
// valid light_from line is shown as "not used" with "--" for its line, since the add-on would not
// start and the value would have no effect.
TEST(CheckCommand, ExplainsTheLightFromLine) {
    struct Row {
        std::map<int, std::string> below;
        std::string shown;
        const char* why;
    };
    // The wording for a line that says "anyone" or leaves the value empty. The default without a
    // line means the same but adds its reason in brackets, so that the operator can tell the two
    // apart.
    const std::string anyone = "anyone: every player may start the light with !luz";
    const Row rows[] = {
        {{}, "line --  light_from          anyone (no light_from line): every player may start the light with !luz",
         "no line: anyone, and the row says why"},
        {{{37, "light_from = anyone"}}, "line 37  light_from          " + anyone, "anyone said in words"},
        {{{37, "light_from ="}}, "line 37  light_from          " + anyone, "an empty value is anyone"},
        {{{37, "note"}, {38, "Light_From = ADMINS"}},
         "line 38  light_from          admins: only the server's admins and the host may start the light with "
         "!luz; the other commands stay open to everyone",
         "admins, and what stays open"},
        {{{37, "light_from = everyone"}}, "line 37  light_from          refused: the add-on does not start (see below)",
         "a refused value"},
        {{{37, "light_from = admins"}, {38, "track_lights = layout 64"}},
         "line --  light_from          not used: the add-on does not start (see below)",
         "the other named line refused: nothing of the file is used"},
    };
    for (const Row& row : rows) {
        const auto run = run_on_file(clean_file_with(row.below));
        // Matches the entire listing row, so the text for admins must also keep its second half
        // about the commands that stay open.
        EXPECT_NE(run.out.find("\n  " + row.shown + "\n"), std::string::npos) << row.why << ":\n" << run.out;
    }
}

// Covers the same states as light_from: missing, said in words, empty, mixed case, refused, and
// unused because another line is refused. The expected texts are complete, so the note about the
// InSim version has to stay in the row for "on".
TEST(CheckCommand, ExplainsTheReactionTimesLine) {
    struct Row {
        std::map<int, std::string> below;
        std::string shown;
        const char* why;
    };
    const std::string off = "off: no reaction times after the light";
    const Row rows[] = {
        {{}, "line --  reaction_times      off (no reaction_times line): no reaction times after the light",
         "no line: off, and the row says why"},
        {{{37, "reaction_times = off"}}, "line 37  reaction_times      " + off, "off said in words"},
        {{{37, "reaction_times ="}}, "line 37  reaction_times      " + off, "an empty value is off"},
        {{{37, "note"}, {38, "Reaction_Times = ON"}},
         "line 38  reaction_times      on: after each light the chat names every jump start and each driver's "
         "reaction time (the add-on identifies with InSim version 8)",
         "on, what the drivers see, and the version it needs"},
        {{{37, "reaction_times = yes"}},
         "line 37  reaction_times      refused: the add-on does not start (see below)", "a refused value"},
        {{{37, "reaction_times = on"}, {38, "light_from = everyone"}},
         "line --  reaction_times      not used: the add-on does not start (see below)",
         "another named line refused: nothing of the file is used"},
    };
    for (const Row& row : rows) {
        const auto run = run_on_file(clean_file_with(row.below));
        EXPECT_NE(run.out.find("\n  " + row.shown + "\n"), std::string::npos) << row.why << ":\n" << run.out;
    }
    // The add-on's own words for the refusal, and its status.
    const auto refused = run_on_file(clean_file_with({{37, "reaction_times = yes"}}));
    // The listing row only says "refused" and points below, so the reason must appear as a
    // finding. The search starts at ":37:" because the path in front of it belongs to a temporary
    // directory whose name this test does not hold.
    EXPECT_NE(refused.out.find(":37: error: reaction_times \"yes\" is not one of: off, on (the add-on ends with exit "
                               "status 78 before it connects)\n"),
              std::string::npos)
        << refused.out;
}

// The checker words a refusal of light_from and the warning for a mistyped
// name as the add-on does, with the file and line in a compiler's form.
TEST(CheckCommand, LightFromRefusalAndMistypedNamesInTheAddOnsWords) {
    // The path is kept here because the expected findings begin with it. The same file has one
    // mistyped name and one refused value, which brings a warning and an error into a single run.
    TempDir dir;
    const std::string path = write_with_mode(
        dir, "s.tovek", clean_file_with({{37, "track-lights = main"}, {38, "light_from = admins only"}}), MODE_0640);
    std::ostringstream out, err;
    EXPECT_EQ(run_check({path}, out, err), CHECK_ERRORS);
    // Both findings and the summary are searched as one piece of text. That also fixes their order
    // by line and leaves no room for another finding between them or before the totals.
    EXPECT_NE(out.str().find(path + ":37: warning: \"track-lights\" looks like the setting track_lights; it is "
                                    "ignored as a note. Write track_lights = VALUE to use it.\n" +
                             path + ":38: error: light_from \"admins only\" is not one of: anyone, admins (the "
                                    "add-on ends with exit status 78 before it connects)\n1 error, 1 warning\n"),
              std::string::npos)
        << out.str();
    // The refused setting keeps its line number in the listing. track_lights has none: its line
    // was only a lookalike, and the refusal elsewhere turns its default into "not used".
    EXPECT_NE(out.str().find("  line 38  light_from          refused: "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  line --  track_lights        not used: "), std::string::npos) << out.str();

    // Without a refused line the add-on would start, so the same kind of slip now leaves the
    // default in force and the status clean. The name is written without the underscore and
    // without blanks around the equals sign, another form that must still be recognised as a
    // lookalike.
    write_with_mode(dir, "warned.tovek", clean_file_with({{37, "lightfrom=admins"}}), MODE_0640);
    std::ostringstream out2, err2;
    EXPECT_EQ(run_check({dir.file("warned.tovek")}, out2, err2), CHECK_CLEAN) << "a warning never makes an error";
    EXPECT_NE(out2.str().find("  line --  light_from          anyone (no light_from line)"), std::string::npos)
        << "the mistyped line sets nothing:\n" << out2.str();
    EXPECT_NE(out2.str().find(":37: warning: \"lightfrom\" looks like the setting light_from; it is ignored as a "
                              "note. Write light_from = VALUE to use it.\nno errors, 1 warning\n"),
              std::string::npos)
        << out2.str();
}

// The placeholder the checker warns about is the example's own line 8.
TEST(CheckSettings, ThePlaceholderPasswordIsTheExamplesLineEight) {
    // Ties the constant in the checker to the example file, so that changing the password in one
    // of them alone fails here. Opened as binary, the file keeps any CR, which would then make the
    // comparison fail.
    std::ifstream example(VISTRELLE_EXAMPLE_SETTINGS, std::ios::binary);
    std::string line;
    for (int n = 1; n <= 8 && std::getline(example, line); ++n) {
    }
    EXPECT_EQ(line, EXAMPLE_ADMIN_PASSWORD);
    // Sends the line just read back through the checker and compares the complete message, so the
    // text from the example itself is shown to trigger the warning.
    const std::string message = message_of(check_text(clean_file_with({{8, line}})), Problem::placeholder_password);
    EXPECT_EQ(message, "admin_password is still \"change-me\", the example's placeholder: write the server's own "
                       "admin password on line 8 (the simulator closes the link on a wrong one)");
}

// The checker words a refusal as the add-on does (describe_setting_fault),
// with the file and line in a compiler's form.
TEST(CheckCommand, RefusedTrackLightsAreAnErrorInTheAddOnsWords) {
    // The setting stands behind two blanks, which must not hide it: it is still recognised and its
    // value refused. The message quotes the value "layout -1" without the blanks around it.
    TempDir dir;
    const std::string path = write_with_mode(
        dir, "s.tovek", clean_file_with({{37, "notes"}, {38, "  track_lights = layout -1"}}), MODE_0640);
    std::ostringstream out, err;
    EXPECT_EQ(run_check({path}, out, err), CHECK_ERRORS);
    EXPECT_NE(out.str().find(path + ":38: error: track_lights \"layout -1\" is not one of: off, main, layout N "
                                    "(N from 0 to 63) (the add-on ends with exit status 78 before it connects)\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("1 error, no warnings"), std::string::npos) << out.str();

    // Both lines carry the same valid value and are refused all the same, because the count
    // decides and not a conflict between them. The error is placed on the second line, 39, and its
    // text names both, so the operator can choose which to keep.
    write_with_mode(dir, "twice.tovek", clean_file_with({{37, "track_lights = main"}, {38, ""}, {39, "track_lights = main"}}),
                    MODE_0640);
    std::ostringstream out2, err2;
    EXPECT_EQ(run_check({dir.file("twice.tovek")}, out2, err2), CHECK_ERRORS);
    EXPECT_NE(out2.str().find(dir.file("twice.tovek") +
                              ":39: error: track_lights is set twice, on lines 37 and 39; keep one of the two lines"),
              std::string::npos)
        << out2.str();
}

TEST(CheckCommand, FindingsCarryFileAndLineLikeACompiler) {
    TempDir dir;
    write_with_mode(dir, "s.tovek", clean_file_with({{2, ""}, {17, std::string(45, 'w')}}), MODE_0640);
    std::ostringstream out, err;
    EXPECT_EQ(run_check({dir.file("s.tovek")}, out, err), CHECK_ERRORS);
    EXPECT_NE(out.str().find(dir.file("s.tovek") + ":2: error: host is empty"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(dir.file("s.tovek") + ":17: warning: web_text has 45 characters"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("1 error, 1 warning"), std::string::npos) << out.str();
}

// The password is chosen to draw two findings, since a message that shows the bytes it complains
// about would be the likeliest way for it to slip out.
TEST(CheckCommand, NeverPrintsTheAdminPassword) {
    const std::string password = "Sw0rdfish\xC3\xA4\tQ";  // UTF-8 and a control character draw findings
    const auto run = run_on_file(clean_file_with({{8, password}}));
    // Both streams are searched, because a password on standard error would be just as visible as
    // one in the listing.
    const std::string all = run.out + run.err;
    // The pieces cover several ways a leak could look: the raw text, parts of it, the two raw
    // UTF-8 bytes, and the same bytes written as escapes or as plain hex. Searching for the whole
    // password alone would miss a shortened or escaped copy.
    for (const std::string& piece : {std::string("Sw0rd"), std::string("rdfish"), std::string("fish\\x"),
                                     std::string("\xC3\xA4"), std::string("\\xC3"), std::string("C3 A4")}) {
        EXPECT_EQ(all.find(piece), std::string::npos) << "leaks " << piece << ":\n" << all;
    }
    // Length is all the listing gives away. It counts bytes: 9 letters and digits, 2 bytes for the
    // a umlaut, 1 tab and 1 Q make 13.
    EXPECT_NE(run.out.find("admin_password      set, 13 characters\n"), std::string::npos) << run.out;
    // The findings about the password state the kind of problem and a count, never the characters
    // themselves.
    EXPECT_NE(run.out.find(":8: warning: admin_password holds 1 character saved as UTF-8"), std::string::npos);
    EXPECT_NE(run.out.find(":8: warning: admin_password holds 1 control character"), std::string::npos);
}

// Tries an empty password and the two lengths around the limit. At 16 characters the row ends
// right after the count, which the line feed in the search proves; at 17 it must add that only the
// first 16 are sent.
TEST(CheckCommand, SaysHowMuchOfTheAdminPasswordIsSent) {
    EXPECT_NE(run_on_file(clean_file_with({{8, ""}})).out.find("admin_password      not set"), std::string::npos);
    EXPECT_NE(run_on_file(clean_file_with({{8, std::string(16, 'p')}})).out.find("set, 16 characters\n"),
              std::string::npos);
    EXPECT_NE(run_on_file(clean_file_with({{8, std::string(17, 'p')}}))
                  .out.find("set, 17 characters (only the first 16 are sent)"),
              std::string::npos);
}

// Three outcomes must stay distinct for a calling script: nothing worse than warnings, at least
// one error, and no file that could be checked. An empty file belongs to the second group, as it
// can be read but yields no host and no port.
TEST(CheckCommand, ExitStatusTellsCleanErrorsAndUnreadableApart) {
    struct Row {
        const char* name;
        std::string content;
        int status;
    };
    const Row rows[] = {
        {"clean", clean_file_with({}), CHECK_CLEAN},
        {"warnings only", clean_head(20), CHECK_CLEAN},
        {"an error", clean_file_with({{5, "70000"}}), CHECK_ERRORS},
        {"empty file: readable, but host and port are empty", "", CHECK_ERRORS},
    };
    // Only the status is compared here. The file of 20 lines shows that a warning alone leaves it
    // clean, and 70000 shows that a port beyond 65535 is enough to change it.
    for (const Row& row : rows) EXPECT_EQ(run_on_file(row.content).status, row.status) << row.name;

    // The remaining calls never get as far as checking any contents. For the missing file,
    // standard output must stay empty so that a script reading it finds no half-made listing.
    TempDir dir;
    const auto missing = run_on({dir.file("missing.tovek")});
    EXPECT_EQ(missing.status, CHECK_UNREADABLE);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(run_on({dir.path()}).status, CHECK_UNREADABLE) << "a directory is no settings file";
    EXPECT_EQ(run_on({"a", "b"}).status, CHECK_UNREADABLE) << "one file at a time";
    // Asking for help is a complete run of its own and counts as success, although no file was
    // checked.
    EXPECT_EQ(run_on({"--help"}).status, CHECK_CLEAN);
}

// The warning for a file that everyone may read, as printed, for `path`
// written the way the shell reads it back.
std::string mode_warning(const std::string& path, const char* mode, const std::string& path_in_command) {
    // The path appears in two forms: plain at the start, as in the other findings, and as a shell
    // word inside the command. Callers pass both, and they are equal when nothing needs quoting.
    // No line number follows the path, because the warning concerns the file and not one of its
    // lines.
    return path + ": warning: everyone may read this file (mode " + mode +
           "), which holds the server's admin password; as root, \"chgrp vistrelle " + path_in_command +
           " && chmod 0640 " + path_in_command +
           "\" leaves it to its owner and the service account's group vistrelle\n";
}

// The permission for others to read decides alone. The rows vary the remaining bits to show that
// group access, even with writing, draws nothing, while 0604 does although the group has no
// access.
TEST(CheckCommand, WarnsWhenEveryoneMayReadTheFile) {
    using std::filesystem::perms;
    struct Row {
        perms mode;
        const char* shown;  // the mode in the warning; nullptr: no warning
        const char* why;
    };
    const Row rows[] = {
        {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, "0644",
         "a new file's usual mode: every account of the machine reads the password"},
        {perms::owner_read | perms::owner_write | perms::others_read, "0604", "reading by others alone is enough"},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read |
             perms::others_write,
         "0666", "everyone may even change it"},
        {MODE_0640, nullptr, "the guide's mode: the owner and the service account's group"},
        {perms::owner_read | perms::owner_write, nullptr, "the owner alone"},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::group_write, nullptr,
         "a group that may write is no one else reading"},
        {perms::owner_read, nullptr, "read-only for its owner"},
    };
    // Each row gets its own directory, so the same file name can be used again without meeting a
    // file left by the row before, which might be read-only. The contents are clean, so a warning
    // can come only from the mode.
    for (const Row& row : rows) {
        TempDir dir;
        const std::string path = write_with_mode(dir, "orvandel.tovek", clean_file_with({}), row.mode);
        const auto run = run_on({path});
        EXPECT_EQ(run.status, CHECK_CLEAN) << row.why << ": a warning never makes an error";
        if (row.shown != nullptr) {
            EXPECT_NE(run.out.find(mode_warning(path, row.shown, path)), std::string::npos) << row.why << "\n"
                                                                                          << run.out;
            // With clean contents the total must be exactly one warning, which shows that the mode
            // finding is counted in the summary and not merely printed above it.
            EXPECT_NE(run.out.find("no errors, 1 warning\n"), std::string::npos) << row.why << "\n" << run.out;
        } else {
            EXPECT_EQ(run.out.find("everyone may read"), std::string::npos) << row.why << "\n" << run.out;
            EXPECT_NE(run.out.find("no errors, no warnings\n"), std::string::npos) << row.why << "\n" << run.out;
        }
        EXPECT_EQ(run.err, "") << row.why;
    }
}

// The file has a readable mode for everyone and an empty host. It shows that the warning is
// printed before the findings by line, while the error in the contents still sets the exit status.
TEST(CheckCommand, ModeWarningComesFirstAndLeavesTheStatusToTheContents) {
    const auto everyone = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                          std::filesystem::perms::group_read | std::filesystem::perms::others_read;
    TempDir dir;
    // A name with a blank and a quote: the command in the warning quotes it for the shell.
    const std::string path = write_with_mode(dir, "my server's.tovek", clean_file_with({{2, ""}}), everyone);
    const auto run = run_on({path});
    EXPECT_EQ(run.status, CHECK_ERRORS) << "the empty host decides, as without the warning";
    // Inside single quotes the shell gives no character a special meaning, and so a quote cannot
    // be escaped there. The word is closed, an escaped quote is added and the word is opened
    // again: server's becomes server'\''s.
    const std::string quoted_path = "'" + dir.path() + "/my server'\\''s.tovek'";
    const std::size_t warning = run.out.find(mode_warning(path, "0644", quoted_path));
    const std::size_t error = run.out.find(path + ":2: error: host is empty");
    // Both positions must exist before they are compared. npos is the largest size_t, so a missing
    // error line would let the comparison below pass.
    ASSERT_NE(warning, std::string::npos) << run.out;
    ASSERT_NE(error, std::string::npos) << run.out;
    EXPECT_LT(warning, error) << "file-wide findings come first";
    EXPECT_NE(run.out.find("1 error, 1 warning\n"), std::string::npos) << run.out;

    // A link is judged by the file it names.
    const std::string guarded = write_with_mode(dir, "guarded.tovek", clean_file_with({}), MODE_0640);
    // On Linux a symbolic link reports mode 0777 for itself. Judging the link would therefore warn
    // about a file that is properly closed, so the mode has to come from the target.
    std::filesystem::create_symlink(guarded, dir.file("link.tovek"));
    EXPECT_EQ(run_on({dir.file("link.tovek")}).out.find("everyone may read"), std::string::npos);
}

// The warning prints a command meant to be pasted, so a path has to arrive at chgrp and chmod as
// one unchanged argument. Ordinary paths stay unquoted to keep the command readable.
TEST(ShellWord, QuotesOnlyWhatTheShellWouldReadOtherwise) {
    // Each pair is the raw name and the word expected for it. A leading dash is a matter for the
    // called program and not for the shell, so quoting would not help; ./ in front stops the name
    // from being taken as an option.
    const std::pair<const char*, const char*> rows[] = {
        {"orvandel.tovek", "orvandel.tovek"},                                   // nothing to quote
        {"/etc/vistrelle/my-server_2/orvandel.tovek", "/etc/vistrelle/my-server_2/orvandel.tovek"},
        {"/srv/my server/orvandel.tovek", "'/srv/my server/orvandel.tovek'"},  // a blank splits words
        {"it's.tovek", "'it'\\''s.tovek'"},                                     // a quote ends the quoting
        {"$HOME.tovek", "'$HOME.tovek'"},                                       // no expansion
        {"-r.tovek", "./-r.tovek"},                                             // not an option
        {"", "''"},                                                             // still one word
    };
    for (const auto& [name, word] : rows) EXPECT_EQ(shell_word(name), word) << name;
}

// A row passes only if status, standard output and the presence of the usage text all agree.
// Refused combinations print nothing on standard output, so a script that captures the version
// gets either the complete line or an empty string.
TEST(CheckCommand, VersionAndHelpAnswerAloneOnStandardOutput) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string out;  // exact; for --help checked below
        bool usage_on_err;
        const char* why;
    };
    const Row rows[] = {
        {{"--version"}, CHECK_CLEAN, "vistrelle-check " VISTRELLE_VERSION "\n", false,
         "the name and the project's version"},
        {{"--version", "s.tovek"}, CHECK_UNREADABLE, "", true,
         "a version answers alone; a file beside it is a mistake"},
        {{"s.tovek", "--version"}, CHECK_UNREADABLE, "", true, "wherever it stands"},
        {{"--convert", "s.tovek", "--version"}, CHECK_UNREADABLE, "", true, "nor beside a conversion"},
        {{"--Version"}, CHECK_UNREADABLE, "", true, "options are matched exactly"},
        {{"--help", "--version"}, CHECK_UNREADABLE, "", true, "one question at a time"},
    };
    for (const Row& row : rows) {
        const auto run = run_on(row.args);
        EXPECT_EQ(run.status, row.status) << row.why;
        EXPECT_EQ(run.out, row.out) << row.why;
        // rfind with position 0 only tests whether the text starts with the usage line. The
        // outcome is compared with the flag, so usage text that appears where none is wanted fails
        // as well.
        EXPECT_EQ(run.err.rfind("usage: vistrelle-check [FILE]\n", 0) == 0, row.usage_on_err) << row.why << run.err;
    }
    // Kept out of the table because the help text is long and only one of its lines matters here.
    // The surrounding line feeds and the indent make sure that it is a line of its own in the
    // usage.
    const auto help = run_on({"--help"});
    EXPECT_EQ(help.status, CHECK_CLEAN);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("\n       vistrelle-check --help | --version\n"), std::string::npos)
        << "the usage lists --version:\n" << help.out;
}

// The real program, run in a directory, reads the file there by default.
TEST(CheckProgram, ReadsTheSettingsFileInTheWorkingDirectory) {
    // No argument is passed, so the program has to fall back on its default file name in the
    // directory it is started in. Each of the three runs writes to its own pair of output files,
    // which keeps an earlier run's text out of a later check.
    TempDir dir;
    ChildProcess missing;
    // Starting is asserted and not just expected, since there is no exit to wait for when the
    // process did not start.
    ASSERT_TRUE(missing.start({VISTRELLE_CHECK_BIN}, dir.path(), dir.file("out1"), dir.file("err1")));
    EXPECT_EQ(await_exit(missing, "vistrelle-check's exit without a file"), CHECK_UNREADABLE);
    EXPECT_NE(dir.read("err1").find("cannot read orvandel.tovek"), std::string::npos) << dir.read("err1");

    // 39 characters are one more than the room of 38, so there is a warning to look for while the
    // status stays clean. The file is written without setting a mode; depending on the umask a
    // mode warning may appear too, which is why only the line for server_name is searched.
    dir.write("orvandel.tovek", clean_file_with({{30, std::string(39, 's')}}));
    ChildProcess present;
    ASSERT_TRUE(present.start({VISTRELLE_CHECK_BIN}, dir.path(), dir.file("out2"), dir.file("err2")));
    EXPECT_EQ(await_exit(present, "vistrelle-check's exit on a clean file"), CHECK_CLEAN);
    EXPECT_NE(dir.read("out2").find("orvandel.tovek:30: warning: server_name"), std::string::npos)
        << dir.read("out2");

    // Overwrites the file with a host that begins with a blank, an error, so the third possible
    // status is also seen as a real process exit.
    dir.write("orvandel.tovek", clean_file_with({{2, " localhost"}}));
    ChildProcess bad;
    ASSERT_TRUE(bad.start({VISTRELLE_CHECK_BIN}, dir.path(), dir.file("out3"), dir.file("err3")));
    EXPECT_EQ(await_exit(bad, "vistrelle-check's exit on a file with errors"), CHECK_ERRORS);
}

// Compares both output files in full, which confirms that the built program passes its arguments
// on and adds nothing around the version line.
TEST(CheckProgram, VersionLineNamesTheProgramAndTheProjectVersion) {
    TempDir dir;
    ChildProcess run;
    ASSERT_TRUE(run.start({VISTRELLE_CHECK_BIN, "--version"}, dir.path(), dir.file("out"), dir.file("err")));
    EXPECT_EQ(await_exit(run, "vistrelle-check's exit after --version"), CHECK_CLEAN);
    EXPECT_EQ(dir.read("out"), "vistrelle-check " VISTRELLE_VERSION "\n");
    EXPECT_EQ(dir.read("err"), "");
}

// The example's contents; its mode is the checkout's (installed, 0644: it is
// no live file, and the guide copies it with mode 0640).
TEST(CheckProgram, ExampleSettingsFileIsClean) {
    ChildProcess run;
    TempDir dir;
    // Works on a copy, because the mode has to be changed and the example itself must stay as it
    // is. With mode 0640 the only possible warnings come from the contents, as the summary check
    // below requires.
    std::filesystem::copy_file(VISTRELLE_EXAMPLE_SETTINGS, dir.file("orvandel.tovek"));
    std::filesystem::permissions(dir.file("orvandel.tovek"), MODE_0640, std::filesystem::perm_options::replace);
    ASSERT_TRUE(run.start({VISTRELLE_CHECK_BIN, "orvandel.tovek"}, dir.path(), dir.file("out"), dir.file("err")));
    EXPECT_EQ(await_exit(run, "vistrelle-check's exit on the example"), CHECK_CLEAN);
    EXPECT_NE(dir.read("out").find("36 of 36 lines read"), std::string::npos) << dir.read("out");
    // Its one warning: the password is the placeholder an operator must replace.
    EXPECT_NE(dir.read("out").find("orvandel.tovek:8: warning: admin_password is still \"change-me\", the "
                                   "example's placeholder: write the server's own admin password on line 8 (the "
                                   "simulator closes the link on a wrong one)\nno errors, 1 warning\n"),
              std::string::npos)
        << dir.read("out");
    // The colon right after the value matters: it appears when a line in the file sets the option.
    // Without such a line the row would read "off (no track_lights line)", so this check proves
    // that the example really contains the setting.
    EXPECT_NE(dir.read("out").find("  track_lights        off: "), std::string::npos)
        << "the example shows the setting, off:\n" << dir.read("out");
    EXPECT_NE(dir.read("out").find("  light_from          anyone: "), std::string::npos)
        << "and who may start the light, anyone:\n" << dir.read("out");
    EXPECT_NE(dir.read("out").find("  reaction_times      off: "), std::string::npos)
        << "and the reaction times, off:\n" << dir.read("out");
}

// ---- the chat-line figures against what the add-on really sends ----

// Every setting 99 characters long, each of its own letters, so a line shows
// which setting it carries and where it was cut.
Settings long_settings() {
    // Starts from zeroed fields. The copy below writes 99 characters and no terminator, so the
    // zero that ends each text is the one already there; a field must be larger than 99 bytes for
    // this to work.
    Settings settings{};
    char letter = 'A';
    for (const SettingSlot& slot : SETTING_SLOTS) {
        std::string text;
        // Runs through ten consecutive characters again and again: the first setting is
        // ABCDEFGHIJABC..., the second BCDEFGHIJKBCD... The different starting letter tells
        // settings apart, and the pattern makes a cut that is one character off visible in a
        // comparison.
        for (int i = 0; i < 99; ++i) text += static_cast<char>(letter + i % 10);
        std::copy(text.begin(), text.end(), settings.*(slot.field));
        letter = static_cast<char>(letter + 1);
    }
    return settings;
}

// Holds the sink that the add-on's own functions send to. A test sends with long settings,
// collects the chat lines and compares them with the checker's figures, so a change to the wording
// of a chat line shows up here if the checker's list was not changed with it.
class ChatRoomAgainstAddOn : public ::testing::Test {
protected:
    // Picks the packets with 13 in their second byte out of everything taken from the sink and
    // returns their text. Packets of other types are skipped, so the caller gets only the chat
    // lines.
    std::vector<std::string> lines_sent() {
        std::vector<std::string> texts;
        for (const Bytes& p : sink.take()) {
            if (p.size() > 1 && p[1] == 13) {
                // 68 bytes less the 4 in front of the text leave 64. With one of them for the
                // ending zero, a line can carry 63 characters, the figure that expect_figures_of
                // relies on.
                EXPECT_EQ(p.size(), 68u);
                std::string text;
                for (std::size_t i = 4; i < p.size() && p[i] != 0; ++i) text += static_cast<char>(p[i]);
                texts.push_back(text);
            }
        }
        return texts;
    }

    // Rebuilds each listed line from the checker's figures, fixed head plus as much of the value
    // as its room allows, and looks for exactly that text among the lines sent. A room that is too
    // large or too small by one gives a text that was not sent.
    void expect_figures_of(const std::string& where_prefix, const Settings& settings,
                           const std::vector<std::string>& sent) {
        // Counts the lines that were compared. If the prefix matched nothing, for instance after a
        // renaming, the loop would do nothing and the test would pass without this count.
        int checked = 0;
        for (const ChatLine& line : chat_lines_with_a_setting()) {
            if (std::string(line.where).rfind(where_prefix, 0) != 0) continue;
            ++checked;
            const std::string value(settings.*(line.setting));
            const std::string expected = line.head + value.substr(0, chat_room(line));
            // A full line has 63 characters, so head and room must add up to that: a room of 32
            // goes with a head of 31. The values have 99 characters, which guarantees that every
            // line compared here is really filled to its end.
            EXPECT_EQ(expected.size(), 63u) << line.where;
            // Only asks that the line is among those sent. Further lines without a setting, or in
            // another order, do not disturb the comparison.
            EXPECT_TRUE(std::find(sent.begin(), sent.end(), expected) != sent.end())
                << line.where << ": the add-on sends no line \"" << expected << "\"";
        }
        EXPECT_GT(checked, 0) << where_prefix;
    }

    RecordingSink sink;
};

TEST_F(ChatRoomAgainstAddOn, GreetingLinesLeaveTheRoomTheCheckerReports) {
    const Settings settings = long_settings();
    send_greeting(sink, settings);
    expect_figures_of("greeting", settings, lines_sent());
}

// The welcome panel is sent in answer to a connection packet, so one is made up for the call.
// Whatever else the panel sends is passed over by lines_sent, and only its chat lines are
// compared.
TEST_F(ChatRoomAgainstAddOn, WelcomeLinesLeaveTheRoomTheCheckerReports) {
    const Settings settings = long_settings();
    const Bytes ncn = sim_packets::ncn(5, "user", "Player");
    send_welcome_panel(view_of(ncn), settings, sink);
    expect_figures_of("welcome", settings, lines_sent());
}

// Runs the three commands whose answers carry a setting. The clock stands in for the real one, so
// that waits between the light's steps do not slow the test down.
TEST_F(ChatRoomAgainstAddOn, CommandLinesLeaveTheRoomTheCheckerReports) {
    const Settings settings = long_settings();
    const ConnectionTable connections;
    PauseRecordingClock no_waits;
    std::vector<std::string> sent;
    // A caret, one character, then the command: how a typed command arrives.
    for (const char* typed : {"^1!fb", "^1!web", "^1!luz"}) {
        handle_chat_message(view_of(sim_packets::mso(typed, 2)), settings, connections, sink, no_waits,
                            [] { return 0; });
        // The lines of all three commands are gathered before the comparison, because the prefix
        // "the !" selects the lines of !fb, !web and !luz together. Comparing after each command
        // would miss the lines of the other two.
        for (const std::string& line : lines_sent()) sent.push_back(line);
    }
    expect_figures_of("the !", settings, sent);
}

// Fixes the rooms as plain numbers, so a change in a head text has to be made knowingly here as
// well. The smallest room among the lines that carry a setting is its limit in the table of files:
// 32 for facebook_text, 39 for web_text.
TEST(ChatRoom, FiguresOfEveryLine) {
    const std::map<std::string, std::size_t> rooms = {
        {"greeting line 4", 32}, {"greeting line 5", 39}, {"the !fb line", 32},   {"the !web line", 39},
        {"the !luz line", 58},   {"welcome line 2", 38},  {"welcome line 4", 32}, {"welcome line 5", 51},
    };
    std::set<std::string> seen;
    for (const ChatLine& line : chat_lines_with_a_setting()) {
        // Stops the test at a line the table does not know, before at() would throw for it.
        ASSERT_EQ(rooms.count(line.where), 1u) << line.where;
        EXPECT_EQ(chat_room(line), rooms.at(line.where)) << line.where;
        seen.insert(line.where);
    }
    // Covers the other direction: the loop finds lines missing from the table, and this comparison
    // finds rows of the table that no longer belong to any chat line.
    EXPECT_EQ(seen.size(), rooms.size());
}

}  // namespace
