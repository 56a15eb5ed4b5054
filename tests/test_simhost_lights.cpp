// The track's own start lights in the stand-in: what IS_OCO puts under the
// add-on's control and gives back, the row that the terminal view and the
// pictures show, and what a script's `expect lights` reads and compares.
// Packets are written as hex from the layout:
//  0 Size 8  1 Type 60 (3C)  2 ReqI  3 Zero  4 OCOAction  5 Index  6 Identifier  7 Data
// Actions 04 reset, 05 set, 06 unset; Index F0 main, 95 96 97 the layout
// objects 1 to 3; Identifier a group, FF all.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "lights_expectation.h"
#include "screen_model.h"
#include "stand_in.h"
#include "svg_picture.h"
#include "terminal_view.h"
#include "track_light_board.h"

namespace {

// One character as its three UTF-8 bytes, escaped so that the text compared does not depend on how
// this source file is encoded. Since each bulb takes three bytes, a string's size() is not its
// width in columns.
const std::string LIT = "\xE2\x97\x8F";
const std::string UNLIT = "\xE2\x97\x8B";

// Joins the runs in order and drops their colours, so a case can give the whole row as one string
// however the row is cut into runs. The colours are checked in a test of their own.
std::string plain(const std::vector<ColourRun>& runs) {
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

// One sequence of packets and three views of its result: the units held, the last return value,
// and the row as text.
struct LightsCase {
    const char* why;
    std::vector<const char*> packets;   // applied in order
    // The key is {Index, Identifier} in decimal, so F0 FF is {240, 255} and 95 07 is {149, 7}. The
    // value is the low 4 bits of Data: F1 is kept as 1. A bit with no bulb on that object is still
    // kept, as with 97 00 03, held as 3 though only red lights.
    std::map<TrackLightBoard::Unit, int> controlled;
    // With no packets this must be false, the value the loop below starts from.
    bool last_changed;                  // what the last packet's apply said
    std::string row;                    // lights_row, without colours
};

// Each case runs on a board of its own. The pairs to keep in mind when changing the rules are dark
// against given back (Data 00 keeps the unit in the map, unset removes it) and one group against
// all (a set with FF drops the groups' own entries of that Index, and so does an unset).
TEST(TrackLightBoard, SetUnsetAndResetAsTheSimulatorDoes) {
    const LightsCase cases[] = {
        {"nothing sent: the simulator has every light", {}, {}, false, "track lights: the simulator's own"},
        {"main lights, three reds", {"08 3C 00 00 05 F0 FF 07"}, {{{240, 255}, 7}}, true,
         "track lights: main " + LIT + LIT + LIT + UNLIT},
        {"main lights green after the reds", {"08 3C 00 00 05 F0 FF 07", "08 3C 00 00 05 F0 FF 08"},
         {{{240, 255}, 8}}, true, "track lights: main " + UNLIT + UNLIT + UNLIT + LIT},
        {"the same bulbs again change nothing", {"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 05 F0 FF 08"},
         {{{240, 255}, 8}}, false, "track lights: main " + UNLIT + UNLIT + UNLIT + LIT},
        {"controlled with every bulb off: dark, not the simulator's", {"08 3C 00 00 05 F0 FF 00"},
         {{{240, 255}, 0}}, true, "track lights: main " + UNLIT + UNLIT + UNLIT + UNLIT},
        {"bits above the low 4 light nothing", {"08 3C 00 00 05 F0 FF F1"}, {{{240, 255}, 1}}, true,
         "track lights: main " + LIT + UNLIT + UNLIT + UNLIT},
        {"a main Identifier other than 255 still names the main lights", {"08 3C 00 00 05 F0 07 02"},
         {{{240, 255}, 2}}, true, "track lights: main " + UNLIT + LIT + UNLIT + UNLIT},
        {"main given back", {"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 06 F0 FF 00"}, {}, true,
         "track lights: the simulator's own"},
        {"layout objects of group 7, each kind with its own bulbs",
         {"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 96 07 02", "08 3C 00 00 05 97 07 08"},
         {{{149, 7}, 1}, {{150, 7}, 2}, {{151, 7}, 8}}, true,
         "track lights: layout 7: 1 " + LIT + UNLIT + UNLIT + " 2 " + UNLIT + LIT + UNLIT + " 3 " + UNLIT + LIT},
        {"object 3 has no amber: bit 1 lights nothing there", {"08 3C 00 00 05 97 00 03"}, {{{151, 0}, 3}}, true,
         "track lights: layout 0: 3 " + LIT + UNLIT},
        {"main first, then groups in order, all last",
         {"08 3C 00 00 05 95 FF 08", "08 3C 00 00 05 95 3F 01", "08 3C 00 00 05 96 02 02", "08 3C 00 00 05 F0 FF 01"},
         {{{149, 255}, 8}, {{149, 63}, 1}, {{150, 2}, 2}, {{240, 255}, 1}}, true,
         "track lights: main " + LIT + UNLIT + UNLIT + UNLIT + "  layout 2: 2 " + UNLIT + LIT + UNLIT +
             "  layout 63: 1 " + LIT + UNLIT + UNLIT + "  layout all: 1 " + UNLIT + UNLIT + LIT},
        {"a set for all groups takes the place of each group's own", {"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 95 FF 08"},
         {{{149, 255}, 8}}, true, "track lights: layout all: 1 " + UNLIT + UNLIT + LIT},
        {"unset of one group gives back that group alone", {"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 95 08 01",
                                                            "08 3C 00 00 06 95 07 00"},
         {{{149, 8}, 1}}, true, "track lights: layout 8: 1 " + LIT + UNLIT + UNLIT},
        {"unset with 255 gives back every group of that kind, no other kind",
         {"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 95 FF 01", "08 3C 00 00 05 96 07 01", "08 3C 00 00 06 95 FF 00"},
         {{{150, 7}, 1}}, true, "track lights: layout 7: 2 " + LIT + UNLIT + UNLIT},
        {"unset of lights not controlled changes nothing", {"08 3C 00 00 06 95 07 00"}, {}, false,
         "track lights: the simulator's own"},
        {"reset gives back everything, whatever its other bytes",
         {"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 05 97 01 01", "08 3C 00 00 04 00 00 00"}, {}, true,
         "track lights: the simulator's own"},
        {"an unknown action changes nothing", {"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 03 F0 FF 00"},
         {{{240, 255}, 8}}, false, "track lights: main " + UNLIT + UNLIT + UNLIT + LIT},
        {"an Index that names no start lights changes nothing", {"08 3C 00 00 05 98 07 01"}, {}, false,
         "track lights: the simulator's own"},
        {"a packet of another size is not taken", {"0C 3C 00 00 05 F0 FF 08 00 00 00 00"}, {}, false,
         "track lights: the simulator's own"},
    };
    for (const auto& c : cases) {
        // A new board for each case, as units left from the case before would show up in the map
        // and in the row.
        TrackLightBoard lights;
        bool changed = false;
        // Each call overwrites the flag, so only the last packet's answer is compared. Setting the
        // same bulbs twice therefore ends in false, though the first set returned true.
        for (const char* hex : c.packets) changed = lights.apply(from_hex(hex));
        // Copied into a map of int so that it compares directly with the table and a failure
        // prints the bulbs as numbers.
        std::map<TrackLightBoard::Unit, int> got;
        for (const auto& unit : lights.controlled()) got[unit.first] = unit.second;
        // Whole maps are compared, so a unit that should have been given back fails the case just
        // as a missing one does.
        EXPECT_EQ(got, c.controlled) << c.why;
        EXPECT_EQ(changed, c.last_changed) << c.why;
        EXPECT_EQ(plain(lights_row(lights)), c.row) << c.why;
    }
}

TEST(TrackLightBoard, AGroupShowsItsOwnBulbsElseThoseSetForAllGroups) {
    TrackLightBoard lights;
    // The set for all groups has to come first: sent second, it would remove group 7's own entry
    // and both groups would show 8.
    lights.apply(from_hex("08 3C 00 00 05 95 FF 08"));
    lights.apply(from_hex("08 3C 00 00 05 95 07 01"));
    EXPECT_EQ(lights.shown(149, 7), std::optional<std::uint8_t>(1)) << "the group's own";
    EXPECT_EQ(lights.shown(149, 8), std::optional<std::uint8_t>(8)) << "the one set for all groups";
    // No value means that the simulator has the lights. It must stay apart from a value of 0,
    // which means controlled with every bulb off.
    EXPECT_EQ(lights.shown(150, 7), std::nullopt) << "another kind is not controlled";
    EXPECT_EQ(lights.shown(240, 255), std::nullopt) << "nor are the main lights";
}

// Lit bulbs in the simulator's colours: red (^1), amber (^3, yellow) and
// green (^2); unlit ones grey (^9).
TEST(TrackLightBoard, TheRowColoursEachLitBulb) {
    TrackLightBoard lights;
    // Data 09 is 1 + 8, so red1 and green are lit with two unlit bulbs between them. That shows
    // whether a colour follows its own bulb and not its neighbour.
    lights.apply(from_hex("08 3C 00 00 05 F0 FF 09"));
    lights.apply(from_hex("08 3C 00 00 05 96 05 02"));
    // Picks out the runs that are exactly one bulb and passes over the labels. This needs
    // lights_row to give each bulb a run of its own: two bulbs joined in one run would match
    // neither string and be missing here.
    std::vector<std::pair<int, std::string>> bulbs;
    for (const auto& run : lights_row(lights))
        if (run.text == LIT || run.text == UNLIT) bulbs.emplace_back(run.colour, run.text);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, LIT}, {9, UNLIT}, {9, UNLIT}, {2, LIT},  // main: red1, red2, red3, green
        {9, UNLIT}, {3, LIT}, {9, UNLIT},            // object 2: red, amber, green
    };
    EXPECT_EQ(bulbs, expected);
}

// The same bits name different bulbs by Index. On the main lights bits 0 to 2 are red1 to red3; on
// layout object 1 bit 0 is red and bit 1 amber; bit 3 is green on both.
TEST(TrackLightBoard, NamesTheBulbsLit) {
    EXPECT_EQ(lit_bulbs(240, 0x07), "red1+red2+red3");
    EXPECT_EQ(lit_bulbs(240, 0x08), "green");
    EXPECT_EQ(lit_bulbs(240, 0x00), "dark");
    // 0B is 1 + 2 + 8, so all three bulbs of object 1 are named; bit 2 has no bulb there.
    EXPECT_EQ(lit_bulbs(149, 0x0B), "red+amber+green");
    EXPECT_EQ(lit_bulbs(151, 0x0F), "red+green") << "object 3 has no amber";
}

// One line of a script and what it reads as. In a case with an error the fields after it only fill
// the row and are not compared.
struct ExpectCase {
    const char* words;  // after "expect lights"
    // Compared as the start of the message, so a case may give just the opening words, such as
    // "expect lights wants".
    const char* error;  // empty: it reads
    LightsExpectation::Which which;
    int index, group;
    // No value stands for "simulator" and 0 for "dark"; otherwise it is the sum of the named
    // bulbs' bits, so red3+red1 is 4 + 1 = 5 in whatever order they are named.
    std::optional<std::uint8_t> bulbs;
};

TEST(LightsExpectation, ReadsWhichLightsAndWhatTheyShow) {
    using W = LightsExpectation::Which;
    const ExpectCase cases[] = {
        {"main green", "", W::Main, 240, 255, 8},
        {"main red1+red2+red3", "", W::Main, 240, 255, 7},
        {"main red3+red1", "", W::Main, 240, 255, 5},
        {"main dark", "", W::Main, 240, 255, 0},
        {"main simulator", "", W::Main, 240, 255, std::nullopt},
        {"layout1 7 red+amber", "", W::Layout, 149, 7, 3},
        {"layout3 63 green", "", W::Layout, 151, 63, 8},
        {"layout2 all simulator", "", W::Layout, 150, 255, std::nullopt},
        {"all simulator", "", W::Everything, 240, 255, std::nullopt},
        {"main red", "expect lights: no bulb \"red\" here (red1 red2 red3 green, or dark, or simulator)", W::Main, 0, 0,
         std::nullopt},
        {"layout3 1 amber", "expect lights: no bulb \"amber\" here (red green, or dark, or simulator)", W::Main, 0, 0,
         std::nullopt},
        {"main green+green", "expect lights: green named twice", W::Main, 0, 0, std::nullopt},
        {"layout1 64 red", "expect lights: a layout group is 0 to 63, or all", W::Main, 0, 0, std::nullopt},
        {"layout4 1 red", "expect lights wants", W::Main, 0, 0, std::nullopt},
        {"all green", "expect lights wants", W::Main, 0, 0, std::nullopt},
        {"main", "expect lights wants", W::Main, 0, 0, std::nullopt},
        {"layout1 red", "expect lights wants", W::Main, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto got = parse_lights_expectation(c.words, error);
        // A refused line must give no value as well as a message. The case ends here because there
        // is nothing to dereference below.
        if (*c.error != '\0') {
            EXPECT_FALSE(got.has_value()) << c.words;
            // rfind with position 0 can match only at the very start, which makes it a test for a
            // prefix.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.words << ": " << error;
            continue;
        }
        // ASSERT and not EXPECT, since the lines below dereference the result and must not run
        // without one.
        ASSERT_TRUE(got.has_value()) << c.words << ": " << error;
        EXPECT_EQ(got->which, c.which) << c.words;
        EXPECT_EQ(got->index, c.index) << c.words;
        EXPECT_EQ(got->group, c.group) << c.words;
        EXPECT_EQ(got->bulbs, c.bulbs) << c.words;
        EXPECT_EQ(got->written, c.words) << c.words;
    }
}

// Goes through the general command parser, to show that it hands the words on to the lights parser
// and passes that parser's error back.
TEST(LightsExpectation, IsAScriptCommand) {
    const ParsedLine parsed = parse_command("expect lights  main   green");
    ASSERT_TRUE(parsed.command.has_value()) << parsed.error;
    EXPECT_EQ(parsed.command->kind, Command::Kind::Expect);
    EXPECT_EQ(parsed.command->lights.written, "main green") << "blanks as one";
    EXPECT_EQ(parse_command("expect buttons 7").error, "expect wants lights, chat or button, then what they show");
    EXPECT_EQ(parse_command("expect lights main red").error.rfind("expect lights: no bulb \"red\"", 0), 0u);
}

// Packets, an expectation, and the sentence that reports the difference.
struct MismatchCase {
    const char* why;
    std::vector<const char*> packets;
    const char* expected;  // after "expect lights"
    const char* mismatch;  // empty: met
};

// Bulbs must match exactly: Data 09 does not meet "green", as red1 is lit too. A group falls back
// on what was set for all, but "all" does not take a single group's setting as its own. Only "all
// simulator" looks at the groups, and one group still held is enough to fail it.
TEST(LightsExpectation, ComparesWithWhatTheLightsShow) {
    const MismatchCase cases[] = {
        {"green as expected", {"08 3C 00 00 05 F0 FF 08"}, "main green", ""},
        {"still red", {"08 3C 00 00 05 F0 FF 07"}, "main green", "main lights show red1+red2+red3, not green"},
        {"a bulb more lit than expected", {"08 3C 00 00 05 F0 FF 09"}, "main green",
         "main lights show red1+green, not green"},
        {"never controlled", {}, "main green", "main lights show the simulator's, not green"},
        {"given back", {"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 04 00 00 00"}, "main simulator", ""},
        {"not given back", {"08 3C 00 00 05 F0 FF 08"}, "main simulator",
         "main lights show green, not the simulator's"},
        {"dark is controlled, not given back", {"08 3C 00 00 05 F0 FF 00"}, "main simulator",
         "main lights show dark, not the simulator's"},
        {"a group shows what was set for all", {"08 3C 00 00 05 95 FF 02"}, "layout1 7 amber", ""},
        {"another group is not this one", {"08 3C 00 00 05 95 08 02"}, "layout1 7 amber",
         "layout1 lights of group 7 show the simulator's, not amber"},
        {"all groups given back while one is left", {"08 3C 00 00 05 96 08 02"}, "layout2 all simulator",
         "layout2 lights of group all show amber, not the simulator's"},
        {"all groups given back", {"08 3C 00 00 05 96 08 02", "08 3C 00 00 06 96 FF 00"}, "layout2 all simulator", ""},
        {"a group's own is not a setting for all", {"08 3C 00 00 05 97 08 01"}, "layout3 all red",
         "layout3 lights of group all show the simulator's, not red"},
        {"everything given back", {"08 3C 00 00 05 97 08 01", "08 3C 00 00 04 00 00 00"}, "all simulator", ""},
        {"one light kept", {"08 3C 00 00 05 97 08 01", "08 3C 00 00 05 F0 FF 01"}, "all simulator",
         "the add-on still controls 2 of the track's lights, not none"},
    };
    for (const auto& c : cases) {
        TrackLightBoard lights;
        for (const char* hex : c.packets) lights.apply(from_hex(hex));
        std::string error;
        // The expectation is read by the real parser, so the wording in the table must be valid
        // script; a slip there stops the test with the parser's message.
        const auto expected = parse_lights_expectation(c.expected, error);
        ASSERT_TRUE(expected.has_value()) << c.why << ": " << error;
        // lights_mismatch gives no value when the expectation is met; value_or turns that into the
        // empty string the table uses.
        EXPECT_EQ(lights_mismatch(*expected, lights).value_or(""), c.mismatch) << c.why;
    }
}

// A stand-in whose add-on identified with InSimVer 8 and sent `packets`.
struct LitStandIn {
    explicit LitStandIn(const std::vector<const char*>& packets) : stand_in({}, [](const Bytes&) { return true; }) {
        stand_in.connected(0);
        // Only the first 12 bytes are written out. The first, 2C, is the Size, 44, and the 08 at
        // offset 8 is the InSimVer.
        Bytes isi = from_hex("2C 01 00 00 00 00 20 00 08 21 E8 03");
        // Fills the packet with zeros up to the 44 bytes that its Size byte states.
        isi.resize(44, 0);
        stand_in.receive(isi, 1);
        for (const char* hex : packets) stand_in.receive(from_hex(hex), 2);
    }
    StandIn stand_in;
};

// The frame's rows with their escapes taken out.
std::vector<std::string> frame_rows(const std::string& frame) {
    // Starts with one empty row, so text before the first line break has somewhere to go. N line
    // breaks give N + 1 rows, so a frame of 50 rows holds 49.
    std::vector<std::string> rows(1);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == '\x1b') {
            // Runs from the escape character to the letter that ends the sequence. In
            // "\x1b[0;38;5;2m" the bracket, digits and semicolons are no letters, so it stops on
            // the m, which the for loop's own step then passes over. A sequence cut short just
            // ends the loop.
            while (i < frame.size() && !(frame[i] >= 'A' && frame[i] <= 'Z') && !(frame[i] >= 'a' && frame[i] <= 'z'))
                ++i;
            if (i < frame.size() && frame[i] == '[') ++i;
            while (i < frame.size() && !(frame[i] >= 'A' && frame[i] <= 'Z') && !(frame[i] >= 'a' && frame[i] <= 'z'))
                ++i;
        } else if (frame[i] == '\n') {
            rows.emplace_back();
        } else if (frame[i] != '\r') {
            // Copied byte by byte, which keeps the three bytes of a bulb together and in order.
            rows.back() += frame[i];
        }
    }
    return rows;
}

// Takes blanks from the end only. Those in front are part of what the tests check, as in "
// low".
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The row stands right above the status line, and the button area keeps its
// rows: the chat gives one up.
TEST(TrackLightsShown, TheTerminalViewHasTheRowAboveTheStatusLine) {
    // And a text-only button "low" at the foot of the 200 units: L 0, T 195, W 20, H 5.
    LitStandIn lit({"08 3C 00 00 05 F0 FF 08", "08 3C 00 00 05 97 07 01",
                    "10 2D 01 FF 0C 00 00 00 00 C3 14 05 6C 6F 77 00"});
    StatusLine status;
    status.listening = false;
    // Indexes count from 0: buttons 0 to 39, chat 40 to 45, lights 46, status 47, note 48, prompt
    // 49. With 200 units over 40 rows a row is 5 units, so the button at T 195 falls in row 195 /
    // 5 = 39.
    const std::vector<std::string> rows = frame_rows(render_frame(lit.stand_in, status, {100, 50}));
    // Must stop the test on failure, as the rows are indexed directly below.
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(trimmed(rows[46]), "track lights: main " + UNLIT + UNLIT + UNLIT + LIT + "  layout 7: 3 " + LIT + UNLIT);
    EXPECT_EQ(rows[47].rfind(" connected |", 0), 0u) << rows[47];
    // 50 rows: 40 of buttons, 6 of chat, the lights, status, note, prompt.
    EXPECT_EQ(trimmed(rows[39]), "    low") << "the last row of the button area";
    // The raw frame this time, because frame_rows takes out the escapes that carry the colour.
    const std::string frame = render_frame(lit.stand_in, status, {100, 50});
    // The colour escape has to stand directly before the lit bulb, so the same colour elsewhere in
    // the frame does not satisfy this.
    EXPECT_NE(frame.find("\x1b[0;38;5;" + std::to_string(colour_ansi(2)) + "m" + LIT), std::string::npos)
        << "the green bulb in the colour of ^2";

    // With nothing controlled the row is still drawn at index 46, so the rows around it do not
    // move when an add-on takes the lights.
    LitStandIn none({});
    EXPECT_EQ(trimmed(frame_rows(render_frame(none.stand_in, status, {100, 50}))[46]),
              "track lights: the simulator's own");
}

// Compares the markup as text, so a change to a fill, the position or the grouping of the spans
// has to be made here too.
TEST(TrackLightsShown, ThePictureHasTheRowUnderTheScreen) {
    LitStandIn lit({"08 3C 00 00 05 F0 FF 07"});
    const std::string svg = svg_picture(lit.stand_in.screen(), 0, "caption");
    const std::string red = "<tspan fill=\"#ff3b30\">" + LIT + "</tspan>";
    const std::string grey = "<tspan fill=\"#a8a8a8\">" + UNLIT + "</tspan>";
    // The element is matched whole, from its opening tag to its end: each bulb has a tspan of its
    // own, even three reds in a row, and nothing may follow the fourth. Its y of 203.7 lies below
    // the 200 units of the screen.
    EXPECT_NE(svg.find("<text class=\"track-lights\" x=\"2\" y=\"203.7\" font-size=\"3.6\" xml:space=\"preserve\">"
                       "<tspan fill=\"#e0e0e0\">track lights:</tspan><tspan fill=\"#e0e0e0\"> main </tspan>" +
                       red + red + red + grey + "</text>"),
              std::string::npos)
        << svg;
    LitStandIn none({});
    EXPECT_NE(svg_picture(none.stand_in.screen(), 0, "caption")
                  .find("<tspan fill=\"#e0e0e0\"> the simulator's own</tspan></text>"),
              std::string::npos);
}

}  // namespace
