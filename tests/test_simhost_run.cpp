// One real run of the stand-in with the real add-on, its chat laid out as the
// simulator lays out player lines ("Luis : ^L!r1"): Luis asks for the info
// buttons, Mara starts the light; the picture taken while the light is green
// must show the lamps, the frame and the welcome panel where they belong, and
// the one taken after the light only what is left of it. Then Luis, whose
// name holds a capital L, starts the light too. An info button and the
// light's chat line are written in the simulator's code pages (Greek,
// Japanese, Polish, Cyrillic): the picture shows their characters. And the
// UTF-8 example, converted by vistrelle-check, shows its texts as written.
// Each player has a screen of its own: Luis's Shift+I clears his panel while
// Mara keeps hers, and his second brings it back from the add-on; Mara, an
// admin, leaves. A line typed with the add-on's prefix shows in no chat. The
// version reply says the version the add-on asked for. And the
// stand-in given an admin password refuses the add-on with another one,
// which says why. With reaction_times on, the light with the track's lights
// and the light in 4-byte units each have three drivers, one early, and
// their lines in the chat are checked against the stand-in's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"
#include "waits.h"
#include "e2e_support.h"

namespace {

// The <g> of one button in the picture, or empty when it is not shown.
std::string button_in(const std::string& svg, int click_id) {
    const std::string head = "<g class=\"button\" data-clickid=\"" + std::to_string(click_id) + "\"";
    const std::size_t at = svg.find(head);
    if (at == std::string::npos) return "";
    return svg.substr(at, svg.find("</g>", at) - at);
}

std::string rect(int x, int y, int w, int h) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\"";
}

const std::string BULLET = "\xE2\x80\xA2";

std::string coloured(const char* hex, const std::string& text) {
    return "<tspan fill=\"" + std::string(hex) + "\">" + text + "</tspan>";
}

// Runs the stand-in on `dir`'s settings.txt and run.script with the add-on
// and returns its exit status, or nothing when it did not end within the
// script's `script_ms` and the start-up allowance.
std::optional<int> run_simhost_script(const TempDir& dir, int script_ms, const std::vector<std::string>& extra = {}) {
    const char* bin = std::getenv("VISTRELLE_BIN");
    ChildProcess simhost;
    std::vector<std::string> argv = {SIMHOST_BIN, "--no-view", "--port", "0", "--run",
                                     bin != nullptr && *bin != '\0' ? bin : VISTRELLE_DEFAULT_BIN, "--settings",
                                     dir.file("settings.txt"), "--script", dir.file("run.script")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!simhost.start(argv, dir.path(), dir.file("out.txt"), dir.file("err.txt"))) {
        ADD_FAILURE() << "the stand-in could not be started";
        return std::nullopt;
    }
    return await_exit(simhost, "the end of the stand-in's scripted run", script_limit_ms(script_ms));
}

// --- Three drivers at the light, reaction_times on --------------------------------

// What the stand-in said it sent: the session clock of each SMALL_RTP, in
// order, and the CSC_START time of each driver, in the link's unit.
struct ClockSeen {
    std::vector<long> replies;
    std::map<std::string, long> starts;
    std::map<std::string, int> plids;
    std::string unit;  // "ms" or "hundredths", as the event lines name it
};

ClockSeen clock_seen(const std::string& out) {
    ClockSeen seen;
    std::istringstream lines(out);
    std::string line;
    const std::string reply = "SMALL_RTP ", start = ", CSC_START at ", moves = " moves off: player ";
    while (std::getline(lines, line)) {
        std::size_t at = line.find(reply);
        if (at != std::string::npos) {
            std::istringstream rest(line.substr(at + reply.size()));
            long value = 0;
            rest >> value >> seen.unit;
            seen.replies.push_back(value);
            continue;
        }
        at = line.find(start);
        const std::size_t name_end = line.find(moves);
        const std::size_t name_begin = line.find("] ");
        if (at == std::string::npos || name_end == std::string::npos || name_begin == std::string::npos) continue;
        const std::string name = line.substr(name_begin + 2, name_end - name_begin - 2);
        seen.plids[name] = std::stoi(line.substr(name_end + moves.size()));
        seen.starts[name] = std::stol(line.substr(at + start.size()));
    }
    return seen;
}

// A difference in the simulator's unit as the chat shows it: cut to
// hundredths, seconds with two decimals.
std::string seconds_shown(long difference, const std::string& unit) {
    const long hundredths = unit == "ms" ? difference / 10 : difference;
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", hundredths / 100, hundredths % 100);
    return text;
}

// The texts of the picture's chat lines, oldest first, each as its tspans.
std::vector<std::string> chat_lines_in(const std::string& svg) {
    std::vector<std::string> lines;
    const std::string head = "<text class=\"chat-line\"";
    for (std::size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
        const std::size_t begin = svg.find('>', at) + 1;
        lines.push_back(svg.substr(begin, svg.find("</text>", begin) - begin));
    }
    return lines;
}

std::string file_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Three drivers at the light, one of them early, as the stand-in's second
// script has them: Ana moves off 2 s after the red lamp, Luis 0.31 s and
// Mara 0.52 s after green. These script lines join and put them on the
// track; DRIVERS_GO, right after the chat line that starts the light, times
// their cars to its lamps.
const std::string DRIVERS_JOIN = "join Ana\njoin Luis\njoin Mara\n";
const std::string DRIVERS_DRIVE = "drive Ana\ndrive Luis\ndrive Mara\n";
const std::string DRIVERS_GO = "at red+2 go Ana\nat green+0.31 go Luis\nat green+0.52 go Mara\n";

// With reaction_times on, the add-on's lines after the light must be the
// ones the stand-in's own clock calls for: the jump start first, then the
// reactions, fastest first, in the chat's colours, each time in `unit` as
// the stand-in logged it. `svg` is a picture taken once the light is over.
// The light's pauses show in the replies too: 12.3 to 14 s from the red
// reply to the green one, 5 s from green to the end.
void expect_reaction_lines(const std::string& out, const std::string& svg, const std::string& unit) {
    const ClockSeen seen = clock_seen(out);
    ASSERT_EQ(seen.replies.size(), 3u) << "red, green and end replies:\n" << out;
    EXPECT_EQ(seen.unit, unit) << out;
    ASSERT_EQ(seen.starts.size(), 3u) << out;
    const long red = seen.replies[0], green = seen.replies[1], end = seen.replies[2];
    const long ana = seen.starts.at("Ana"), luis = seen.starts.at("Luis"), mara = seen.starts.at("Mara");
    EXPECT_TRUE(red <= ana && ana < green) << "Ana moved off between red and green: " << red << " " << ana << " " << green;
    EXPECT_TRUE(green <= luis && luis <= mara && mara <= end) << green << " " << luis << " " << mara << " " << end;
    const long per_second = unit == "ms" ? 1000 : 100;
    // Red to green is never shorter than its pauses (12.3 s, less a hundredth
    // of the clock); a reply read late on a busy machine lengthens one stretch
    // and shortens the next, so up to 0.4 s of that is let by.
    const double to_green = static_cast<double>(green - red) / per_second;
    const double to_end = static_cast<double>(end - green) / per_second;
    EXPECT_TRUE(to_green >= 12.25 && to_green <= 14.4) << "red to green " << to_green << " s:\n" << out;
    EXPECT_TRUE(to_end >= 4.6 && to_end <= 5.4) << "green to the end " << to_end << " s:\n" << out;
    // The script times the cars to the lamps it sees, to the millisecond:
    // 0.31 s after green is 0.30 to 0.32 on the clock (a hundredth may be
    // cut on either side), not the next turn of the stand-in's loop.
    EXPECT_NEAR(static_cast<double>(luis - green) / per_second, 0.31, 0.015) << out;
    EXPECT_NEAR(static_cast<double>(mara - green) / per_second, 0.52, 0.015) << out;

    ASSERT_FALSE(svg.empty()) << out;
    const std::vector<std::string> chat = chat_lines_in(svg);
    ASSERT_GE(chat.size(), 3u) << svg;
    const std::vector<std::string> result(chat.end() - 3, chat.end());
    const std::vector<std::string> expected = {
        coloured("#ff3b30", "Jump start: ") + coloured("#ffffff", "Ana ") +
            coloured("#ff3b30", "(" + seconds_shown(green - ana, unit) + " s early)"),
        coloured("#ffffff", "Reaction: ") + coloured("#2ecc40", "Luis ") +
            coloured("#ffffff", seconds_shown(luis - green, unit) + " s"),
        coloured("#ffffff", "Reaction: ") + coloured("#2ecc40", "Mara ") +
            coloured("#ffffff", seconds_shown(mara - green, unit) + " s"),
    };
    EXPECT_EQ(result, expected) << out;
}

// The track's own start lights with the setting on: the real add-on against
// the stand-in, which takes the object-control packets as the simulator
// does. At the green step the main gantry is green in the picture; once the
// buttons are deleted the simulator has its lights back. With reaction_times
// on too, three drivers line up, one of them early, and the add-on's lines in
// the chat must match the stand-in's clock, in hundredths as the bytes'
// framing has them. It runs a light in real time, as only the real program
// against the stand-in shows the two together, and the light blocking the
// add-on while the time replies and the cars' starts wait on the link, to be
// read afterwards in their order: the reaction times in the chat are only
// right if the light's real pauses are.
TEST(SimhostRun, TrackLightsTurnGreenWithTheLightAndAreGivenBack) {
    TempDir dir;
    dir.write("settings.txt", settings_file(1, {{2, "example.invalid"}}) + "track_lights = main\nreaction_times = on\n");
    // The light starts 0.8 s after the connection; the picture of its green
    // is taken 1.5 s into green, the one after it 5.5 s into green, when the
    // light has been deleted and its lines posted: at most 20.3 s in.
    dir.write("run.script", "wait 300\n" + DRIVERS_JOIN + "wait 300\n" + DRIVERS_DRIVE + "wait 200\nsay Mara !luz\n" +
                                DRIVERS_GO + "at green+1.5 expect lights main green\nsnapshot " + dir.file("green.svg") +
                                "\nwait 4000\nexpect lights all simulator\nsnapshot " + dir.file("after.svg") +
                                "\nquit\n");
    const auto status = run_simhost_script(dir, 20400);
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 0) << out << dir.read("err.txt");
    EXPECT_NE(out.find("lights main green, as expected"), std::string::npos) << out;
    EXPECT_NE(out.find("lights all simulator, as expected"), std::string::npos) << out;
    EXPECT_NE(out.find(", InSimVer 8"), std::string::npos) << "identified with version 8:\n" << out;
    EXPECT_NE(out.find("*Connected to LFS version: 0.7F, InSim created with the version: 8\n"), std::string::npos)
        << "the reply says the version asked for:\n" << out;

    const std::string lit = "\xE2\x97\x8F";
    auto row_of = [](const std::string& svg) {
        const std::size_t at = svg.find("<text class=\"track-lights\"");
        return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</text>", at) - at);
    };
    const std::string green = row_of(dir.read("green.svg"));
    EXPECT_NE(green.find("main"), std::string::npos) << green;
    EXPECT_NE(green.find(coloured("#2ecc40", lit)), std::string::npos) << "the green bulb lit:\n" << green;
    EXPECT_EQ(green.find(coloured("#ff3b30", lit)), std::string::npos) << "no red bulb lit with the green:\n" << green;
    const std::string after = row_of(dir.read("after.svg"));
    EXPECT_NE(after.find("the simulator's own"), std::string::npos) << after;
    expect_reaction_lines(out, dir.read("after.svg"), "hundredths");
}

TEST(SimhostRun, ScriptedLightIsGreenInThePicture) {
    TempDir dir;
    // Host and port are placeholders: the stand-in points them at itself.
    dir.write("settings.txt", settings_file(1, {{2, "example.invalid"},
                                                {11, "^3Lights on ^C\xCF\xF0\xE8\xE2\xE5\xF2 ^J\x82\xA0"},
                                                {23, "^7Rule one"},
                                                {24, "^7^G\xC1\xE8\xDE\xED\xE1 ^J\x83\x5E" "1 ^E\xA3\xF3" "d\x9F"},
                                                {30, "^1Test ^7Track"},
                                                {33, "^2L"},
                                                {36, "^3R"}}));
    // The light starts 2 s after the connection; its last lamp is green from
    // 14.3-16.0 s to 19.3-21.0 s, so 17.6 s is green whatever delay is drawn,
    // and at 22.6 s the light has been deleted.
    dir.write("run.script",
              "wait 300\njoin Mara\nwait 100\njoin Luis\nwait 1100\nsay Luis !r1\nwait 500\nsay Mara !luz\n"
              "wait 15600\nsnapshot " + dir.file("green.svg") + "\nwait 5000\nsnapshot " + dir.file("after.svg") +
              "\nsay Luis !luz\nwait 1000\nsnapshot " + dir.file("luis.svg") + "\nquit\n");
    const auto status = run_simhost_script(dir, 23600);
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 0) << out << dir.read("err.txt");
    EXPECT_NE(out.find("simhost: script passed"), std::string::npos) << out;

    const std::string green = dir.read("green.svg");
    ASSERT_FALSE(green.empty()) << out;
    // Lamps: text-only, 38 x 38 from L 164; three yellow, the last green.
    const int lamp_tops[] = {45, 59, 73, 90};
    for (int i = 0; i < 4; ++i) {
        const std::string lamp = button_in(green, 7 + i);
        EXPECT_NE(lamp.find("data-style=\"text-only\""), std::string::npos) << lamp;
        EXPECT_NE(lamp.find(rect(164, lamp_tops[i], 38, 38)), std::string::npos) << lamp;
        EXPECT_NE(lamp.find(coloured(i < 3 ? "#ffdc00" : "#2ecc40", BULLET)), std::string::npos) << lamp;
    }
    // Frame light, panel dark, legend under the frame.
    EXPECT_NE(button_in(green, 3).find(rect(178, 55, 10, 65)), std::string::npos);
    EXPECT_NE(button_in(green, 3).find("data-style=\"light\""), std::string::npos);
    EXPECT_NE(button_in(green, 5).find(rect(179, 56, 8, 63)), std::string::npos);
    EXPECT_NE(button_in(green, 5).find("data-style=\"dark\""), std::string::npos);
    EXPECT_NE(button_in(green, 2).find(rect(178, 120, 10, 5)), std::string::npos);
    // The welcome panel along the top, with the settings' texts.
    const std::string name = button_in(green, 54);
    EXPECT_NE(name.find(rect(69, 1, 63, 13)), std::string::npos) << name;
    EXPECT_NE(name.find(coloured("#ff3b30", "Test ") + coloured("#ffffff", "Track")), std::string::npos) << name;
    EXPECT_NE(button_in(green, 51).find(rect(68, 0, 65, 15)), std::string::npos);
    EXPECT_NE(button_in(green, 59).find(rect(58, 1, 9, 5)), std::string::npos);
    EXPECT_NE(button_in(green, 59).find(coloured("#2ecc40", "L")), std::string::npos);
    EXPECT_NE(button_in(green, 61).find(rect(134, 1, 9, 5)), std::string::npos);
    EXPECT_NE(button_in(green, 61).find(coloured("#ffdc00", "R")), std::string::npos);
    // The second info button is still there; the first gave its ClickID to
    // lamp 4. Its text, from pages 1253, 932 and 1250: "Athina", katakana
    // "ta" (whose second byte is a caret) and "1", "Lodz" with its accents.
    EXPECT_NE(button_in(green, 11).find(rect(150, 135, 50, 5)), std::string::npos);
    EXPECT_NE(button_in(green, 11).find(coloured("#ffffff", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 "
                                                            "\xE3\x82\xBF" "1 \xC5\x81\xC3\xB3" "d\xC5\xBA")),
              std::string::npos)
        << button_in(green, 11);
    // The light's chat line, "Privet" from page 1251 and hiragana "a" from 932.
    EXPECT_NE(green.find(coloured("#ffdc00", "Lights on \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                                             "\xE3\x81\x82")),
              std::string::npos)
        << green;

    EXPECT_EQ(std::system("command -v rsvg-convert >/dev/null 2>&1"), 0)
        << "rsvg-convert is not installed (Debian: apt-get install librsvg2-bin): no PNG can be made";
    EXPECT_FALSE(dir.read("green.png").empty()) << "a converter is installed, so a PNG comes along";

    const std::string after = dir.read("after.svg");
    ASSERT_FALSE(after.empty()) << out;
    for (int id = 2; id <= 10; ++id) EXPECT_EQ(button_in(after, id), "") << "ClickID " << id << " is deleted";
    for (int id = 11; id <= 12; ++id) EXPECT_NE(button_in(after, id), "") << "info button " << id << " stays";
    for (int id = 50; id <= 61; ++id) EXPECT_NE(button_in(after, id), "") << "welcome button " << id << " stays";

    // Luis's light: its chat line, then black lamps and a red one.
    const std::string luis = dir.read("luis.svg");
    ASSERT_FALSE(luis.empty()) << out;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(button_in(luis, 7 + i).find(coloured("#000000", BULLET)), std::string::npos) << "lamp " << i + 1;
    EXPECT_NE(button_in(luis, 10).find(coloured("#ff3b30", BULLET)), std::string::npos) << "lamp 4";
}

// The whole way of a text in another language: written in UTF-8, converted
// by the checker, sent by the add-on, drawn by the stand-in as the simulator
// would show it to the players.
TEST(SimhostRun, ConvertedExampleShowsItsTextsAsWritten) {
    TempDir dir;
    ChildProcess checker;
    ASSERT_TRUE(checker.start({VISTRELLE_CHECK_BIN, "--convert", VISTRELLE_UTF8_EXAMPLE, "-o", dir.file("settings.txt")},
                              dir.path(), dir.file("check.out"), dir.file("check.err")));
    ASSERT_EQ(await_exit(checker, "the conversion of the UTF-8 example"), 0) << dir.read("check.err");
    // "!r1" begins with the prefix the add-on registers: no chat shows it,
    // and the script passes only if Mara's does not.
    dir.write("run.script", "wait 300\njoin Mara\nwait 300\nsay Mara !r1\nwait 700\nsnapshot " +
                                dir.file("shown.svg") + "\nexpect chat Mara lacks Mara: !r1\nquit\n");
    const auto status = run_simhost_script(dir, 1300);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << dir.read("out.txt") << dir.read("err.txt");
    EXPECT_NE(dir.read("out.txt").find("] script line 7: chat Mara lacks Mara: !r1, as expected\n"), std::string::npos)
        << dir.read("out.txt");
    EXPECT_NE(dir.read("out.txt").find("*Connected to LFS version: 0.7F, InSim created with the version: 6\n"),
              std::string::npos)
        << "InSimVer 0 asks for 6, and the reply says 6:\n" << dir.read("out.txt");
    const std::string svg = dir.read("shown.svg");
    ASSERT_FALSE(svg.empty()) << dir.read("out.txt");
    // The texts of examples/orvandel-utf8.tovek, as its UTF-8 bytes.
    const char* const written[] = {
        "Espa\xC3\xB1" "a ",                                                 // server name, red
        "\xC5\x81\xC3\xB3" "d\xC5\xBA",                                   // and white
        "Jed\xC5\xBA czysto, bawcie si\xC4\x99 dobrze",                     // welcome line 5
        "Reglas \xC2\xB7 Regras",                                           // info buttons
        "1. \xCE\x9A\xCE\xB1\xCE\xB8\xCE\xB1\xCF\x81\xCE\xAE \xCE\xBF\xCE\xB4\xCE\xAE\xCE\xB3\xCE\xB7\xCF\x83\xCE\xB7",
        "2. \xD0\xA3\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB0\xD0\xB9\xD1\x82\xD0\xB5 \xD1\x81\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xB5 "
        "\xD1\x84\xD0\xBB\xD0\xB0\xD0\xB3\xD0\xB8",
        "3. \xE3\x81\xB6\xE3\x81\xA4\xE3\x81\x91\xE3\x81\xAA\xE3\x81\x84\xE3\x81\xA7",
        "4. Viel Spa\xC3\x9F in Z\xC3\xBCrich",
        "\xC2\xA1Vamos!",                                                  // panel text a
    };
    for (const char* text : written) EXPECT_NE(svg.find(text), std::string::npos) << text << " not in:\n" << svg;
}

// Luis and Mara join: the add-on sends its welcome panel (ClickIDs 50 to 61)
// to everybody. Luis's Shift+I clears it from his screen alone; his second
// asks for it back, and the add-on sends it to him alone.
TEST(SimhostRun, ShiftIClearsOnePlayersPanelAndBringsItBack) {
    TempDir dir;
    dir.write("settings.txt", settings_file(1, {{2, "example.invalid"}, {30, "^1Test ^7Track"}}));
    // Mara is an admin, which changes nothing for the panel; she leaves at
    // the end, and the add-on goes on.
    dir.write("run.script", "wait 300\njoin Luis\nwait 100\njoin Mara admin\nwait 700\nshifti Luis\nwait 300\n"
                            "view Luis\nsnapshot " + dir.file("luis-cleared.svg") + "\nview Mara\nsnapshot " +
                                dir.file("mara.svg") + "\nshifti Luis\nwait 700\nview Luis\nsnapshot " +
                                dir.file("luis-back.svg") + "\nleave Mara\nwait 100\nexpect button Luis 54 shown\n"
                                "quit\n");
    const auto status = run_simhost_script(dir, 2200);
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 0) << "buttons for one connection are no warning\n" << out << dir.read("err.txt");
    EXPECT_NE(out.find("] Luis presses Shift+I: 12 buttons leave Luis's screen, the add-on is told "
                       "(BFN_USER_CLEAR)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("] Luis presses Shift+I: no buttons on Luis's screen, the add-on is asked for them "
                       "(BFN_REQUEST)\n"),
              std::string::npos)
        << out;

    const std::string cleared = dir.read("luis-cleared.svg");
    const std::string mara = dir.read("mara.svg");
    const std::string back = dir.read("luis-back.svg");
    ASSERT_FALSE(cleared.empty() || mara.empty() || back.empty()) << out;
    EXPECT_NE(cleared.find(">simhost, Luis's screen, "), std::string::npos) << cleared;
    EXPECT_NE(mara.find(">simhost, Mara's screen, "), std::string::npos) << mara;
    EXPECT_NE(back.find(">simhost, Luis's screen, "), std::string::npos) << back;
    EXPECT_EQ(cleared.find("<g class=\"button\""), std::string::npos) << "Luis's screen holds no button\n" << cleared;
    // The panel on Mara's screen, where the add-on puts it.
    EXPECT_NE(button_in(mara, 50).find(rect(133, 0, 11, 7)), std::string::npos) << mara;
    EXPECT_NE(button_in(mara, 54).find(rect(69, 1, 63, 13)), std::string::npos) << mara;
    EXPECT_NE(button_in(mara, 54).find(coloured("#ff3b30", "Test ") + coloured("#ffffff", "Track")),
              std::string::npos)
        << mara;
    EXPECT_NE(button_in(mara, 61).find(rect(134, 1, 9, 5)), std::string::npos) << mara;
    // Luis's panel back, drawn as Mara's: the same twelve buttons.
    for (int id = 50; id <= 61; ++id) {
        EXPECT_NE(button_in(mara, id), "") << "Mara keeps button " << id;
        EXPECT_EQ(button_in(back, id), button_in(mara, id)) << "button " << id << " back on Luis's screen";
    }
    EXPECT_FALSE(dir.read("luis-back.png").empty()) << "the picture as a PNG too";
}

// The stand-in with the server's admin password (--admin): the real add-on
// with another in its settings file (line 8) is refused as the simulator
// refuses it, names the likely causes and ends; with the same one it links.
TEST(SimhostRun, AWrongAdminPasswordIsRefusedAndTheAddOnSaysWhy) {
    TempDir dir;
    dir.write("run.script", "wait 2000\nquit\n");
    ChildProcess simhost;
    ASSERT_TRUE(simhost.start({SIMHOST_BIN, "--no-view", "--port", "0", "--admin", "right", "--script",
                               dir.file("run.script")},
                              dir.path(), dir.file("out.txt"), dir.file("err.txt")));
    const std::string mark = "listening on 127.0.0.1:";
    int port = 0;
    ASSERT_TRUE(await_true(
        [&] {
            const std::string out = dir.read("out.txt");
            const std::size_t at = out.find(mark);
            if (at == std::string::npos || out.find('\n', at) == std::string::npos) return false;
            port = std::atoi(out.c_str() + at + mark.size());
            return port > 0;
        },
        "the stand-in's port", startup_timeout_ms()))
        << dir.read("out.txt") << dir.read("err.txt");

    AddonRun addon;
    ASSERT_TRUE(addon.start(settings_file(static_cast<std::uint16_t>(port), {{8, "wrong"}})));
    const auto addon_status = await_exit(addon.addon, "the refused add-on's exit");
    ASSERT_TRUE(addon_status.has_value());
    EXPECT_EQ(*addon_status, 255) << addon.out() << addon.err();
    const std::vector<std::string> err = lines_of(addon.err());
    ASSERT_GE(err.size(), 2u) << addon.err();
    EXPECT_EQ(err[err.size() - 2],
              "*The simulator closed the link before answering: the usual causes are a wrong admin password (line 8 "
              "of the settings file) and a port that is not this server's InSim port (line 5)");
    EXPECT_EQ(err.back(), "*Failed to connect to Live For Speed");
    EXPECT_EQ(addon.out().find("*Connected to LFS version"), std::string::npos) << addon.out();

    const auto status = await_exit(simhost, "the stand-in's exit after the refusal");
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 1) << out;
    EXPECT_NE(out.find("] identification refused: the admin password is not the one given with --admin\n"),
              std::string::npos)
        << out;

    // The same password: the add-on links and the script passes.
    TempDir right;
    right.write("settings.txt", settings_file(1, {{2, "example.invalid"}, {8, "right"}}));
    right.write("run.script", "wait 500\nquit\n");
    const auto linked = run_simhost_script(right, 500, {"--admin", "right"});
    ASSERT_TRUE(linked.has_value());
    EXPECT_EQ(*linked, 0) << right.read("out.txt");
    EXPECT_NE(right.read("out.txt").find("*Connected to LFS version: 0.7F"), std::string::npos) << right.read("out.txt");
}

// A public server with `light_from = admins`: Ana, an admin who was there
// before the add-on started, is learnt from the simulator's answer to the
// add-on's request for every connection; Mara joins as a player. Mara's
// "!luz" brings her alone the line that only admins start the light, and no
// lamp; Ana's starts it for everyone. Neither line shows in any chat, as
// lines typed with the add-on's prefix never do. Only the light's start is
// looked at, a second in: its whole run is another test's.
TEST(SimhostRun, OnlyAnAdminStartsTheLightWhenLightFromIsAdmins) {
    TempDir dir;
    dir.write("settings.txt", settings_file(1, {{2, "example.invalid"}}) + "light_from = admins\n");
    dir.write("run.script", "present Ana admin\nwait 300\njoin Mara\nwait 500\nsay Mara !luz\nwait 500\n"
                            "expect chat Mara shows Only the server's admins can start the light.\n"
                            "expect chat Ana lacks Only the server's admins\n"
                            "expect button Mara 10 absent\nexpect button Ana 10 absent\n"
                            "say Ana !luz\nwait 800\n"
                            "expect button Mara 10 shown\nexpect button Ana 10 shown\n"
                            "expect chat Mara lacks Mara: !luz\nexpect chat Ana lacks Ana: !luz\nquit\n");
    const auto status = run_simhost_script(dir, 2100);
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 0) << out << dir.read("err.txt");
    EXPECT_NE(out.find("simhost: script passed"), std::string::npos) << out;
    EXPECT_NE(out.find("TINY_NCN"), std::string::npos) << "the add-on asked for every connection:\n" << out;
}

// A simulator that counts Size in 4-byte units: the add-on sees it in the
// version reply's Size byte and from then on reads and writes that way,
// through a welcome panel and a whole start light. The stand-in flags every
// packet that is framed wrongly, and a flagged packet fails the run. With
// reaction_times on, three drivers line up, one of them early, and the
// add-on's lines in the chat must match the stand-in's clock, in ms, as a
// simulator that speaks version 10 counts. It runs a light in real time,
// since only the real program against the stand-in shows each of its
// packets in that framing with its pauses between them, and the replies and
// the cars' starts that waited through the light read in their order.
TEST(SimhostRun, ASimulatorCountingInFourByteUnitsGetsTheWholeLightAndPanel) {
    TempDir dir;
    dir.write("settings.txt",
              settings_file(1, {{2, "example.invalid"}, {30, "^1Test ^7Track"}}) + "reaction_times = on\n");
    // The light starts 1 s after the connection; its last lamp is looked at
    // 1.5 s into green, and the light is gone 5.5 s into green, when its
    // lines have been posted: at most 20.5 s in.
    dir.write("run.script", "wait 300\n" + DRIVERS_JOIN + "wait 700\nexpect button Mara 54 shown\n"
                            "expect chat Mara shows Welcome to Test Track\n" + DRIVERS_DRIVE + "say Mara !luz\n" +
                                DRIVERS_GO + "at green+1.5 expect button Mara 10 shown\nwait 4000\n"
                                "expect button Mara 10 absent\nexpect button Mara 54 shown\nsnapshot " +
                                dir.file("after.svg") + "\nquit\n");
    const auto status = run_simhost_script(dir, 20500, {"--size-units", "4"});
    ASSERT_TRUE(status.has_value());
    const std::string out = dir.read("out.txt");
    EXPECT_EQ(*status, 0) << out << dir.read("err.txt");
    EXPECT_NE(out.find("simhost: script passed"), std::string::npos) << out;
    // reaction_times on makes the add-on ask for version 8 and send a
    // TINY_NPL and three TINY_GTH a light, each in 4-byte units too; the
    // stand-in, counting in units, still speaks version 10 whatever is asked.
    EXPECT_NE(out.find(", InSimVer 8"), std::string::npos) << "identified with version 8:\n" << out;
    EXPECT_NE(out.find("(TINY_NPL, ReqI "), std::string::npos) << out;
    EXPECT_NE(out.find("*Connected to LFS version: 0.7F, InSim created with the version: 10\n"), std::string::npos)
        << "the banner names the version the simulator speaks:\n" << out;
    expect_reaction_lines(out, dir.read("after.svg"), "ms");
}

// The second script's settings are the example's, but for the one line:
// a change to the example must be made to both.
TEST(SimhostReaction, ItsSettingsAreTheExampleWithReactionTimesOn) {
    std::string expected = file_text(VISTRELLE_EXAMPLE_SETTINGS);
    const std::string off = "\nreaction_times = off\n";
    const std::size_t at = expected.find(off);
    ASSERT_NE(at, std::string::npos) << "the example names the line, off";
    expected.replace(at, off.size(), "\nreaction_times = on\n");
    expected += "(This is orvandel.tovek with reaction_times on, for the stand-in's second script, "
                "tools/simhost/reaction.script.)\n";
    EXPECT_EQ(file_text(VISTRELLE_REACTION_EXAMPLE), expected);
}

}  // namespace
