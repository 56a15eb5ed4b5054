// The stand-in's model of the players' screen and its reading of colour
// codes. Packets are written as hex from the layouts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "colour_text.h"
#include "screen_model.h"
#include "sim_peer.h"

// Readable failures: the colour, the text and its width.
void PrintTo(const ColourRun& run, std::ostream* out) {
    *out << "{" << run.colour << ", \"" << run.text << "\", " << run.width << "}";
}

namespace {

// Hex for the first bytes, then zero bytes up to `size`.
Bytes padded(const std::string& hex, std::size_t size) {
    // The given size is the whole packet's length, not the number of zeros added. The first byte
    // of both callers' hex is 0x44, which is 68, so the size byte and the real length agree. Hex
    // longer than the size would be cut off here, not rejected.
    Bytes bytes = from_hex(hex);
    bytes.resize(size, 0);
    return bytes;
}

// What a case expects of one button. The four numbers stand in the order the packet carries them,
// in bytes 8 to 11: B2 37 0A 41 is left 178, top 55, width 10, height 65.
struct Shown {
    int left, top, width, height;
    ButtonLook look;
    std::string text;
};

// The packets are applied in the order listed to a model that has seen nothing else, so a case can
// set up a button with one packet and replace or delete it with the next. An empty map or list is
// an expectation too: nothing may be there.
struct ScreenCase {
    const char* why;
    std::vector<Bytes> packets;
    std::map<int, Shown> buttons;     // every button left on screen
    std::vector<std::string> chat;    // every chat line
};

TEST(ScreenModel, FollowsButtonsDeletionsAndChatLines) {
    // In a button packet byte 3 is the UCID, byte 4 the ClickID, byte 6 the style, and the text
    // starts at byte 12. Here 0x32 is ClickID 50, style 0x10 gives the light look and 5E 31 20 is
    // "^1 ".
    const Bytes welcome_50 = from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00");
    const Bytes frame_3 = from_hex("0C 2D 01 FF 03 00 10 00 B2 37 0A 41");
    const Bytes panel_5 = from_hex("0C 2D 01 FF 05 00 20 00 B3 38 08 3F");
    // Red and green lamp differ in one byte only, the digit of the colour code (31 or 32).
    // Whichever text is on screen therefore tells which of the two packets was applied last.
    const Bytes lamp_red = from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 31 95 00");
    const Bytes lamp_green = from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00");
    const Bytes info_10 = from_hex("10 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00");
    // A deletion is laid out differently from a button: the UCID is in byte 4 and the ClickID in
    // byte 5. Byte 3 is the function, and 00 deletes a single button.
    const Bytes delete_10 = from_hex("08 2A 01 00 FF 0A 00 00");
    const Bytes delete_11 = from_hex("08 2A 01 00 FF 0B 00 00");
    // The same bytes as delete_10 except for function 01 in byte 3, so a model that ignored the
    // function would remove button 10 and fail its case.
    const Bytes clear_all_10 = from_hex("08 2A 01 01 FF 0A 00 00");
    // "/msg ^1hi" and "/kick x" in a 68-byte IS_MST.
    const Bytes msg_line = padded("44 0D 00 00 2F 6D 73 67 20 5E 31 68 69", 68);
    const Bytes host_command = padded("44 0D 00 00 2F 6B 69 63 6B 20 78", 68);

    // Expected texts hold the packet's raw bytes: colour codes stay in and 0x95 is not yet turned
    // into UTF-8. That conversion is tested separately through colour_runs. Style 0x10 is light,
    // 0x20 dark, 0x30 both bits, and 0x00 text only.
    const ScreenCase cases[] = {
        {"a light button with text", {welcome_50}, {{50, {133, 0, 11, 7, ButtonLook::Light, "^1 "}}}, {}},
        {"a button without text", {frame_3}, {{3, {178, 55, 10, 65, ButtonLook::Light, ""}}}, {}},
        {"a dark button", {panel_5}, {{5, {179, 56, 8, 63, ButtonLook::Dark, ""}}}, {}},
        {"a text-only button keeps its bullet byte", {lamp_red},
         {{10, {164, 90, 38, 38, ButtonLook::TextOnly, "^1\x95"}}}, {}},
        {"the same ClickID replaces the button shown", {lamp_red, lamp_green},
         {{10, {164, 90, 38, 38, ButtonLook::TextOnly, "^2\x95"}}}, {}},
        {"a lamp replaces the info button of the same ClickID", {info_10, lamp_red},
         {{10, {164, 90, 38, 38, ButtonLook::TextOnly, "^1\x95"}}}, {}},
        {"a deletion removes its button only", {info_10, frame_3, delete_10},
         {{3, {178, 55, 10, 65, ButtonLook::Light, ""}}}, {}},
        {"deleting a button not shown changes nothing", {frame_3, delete_11},
         {{3, {178, 55, 10, 65, ButtonLook::Light, ""}}}, {}},
        {"a button function other than delete leaves the button", {info_10, clear_all_10},
         {{10, {150, 130, 50, 5, ButtonLook::Light, "abc"}}}, {}},
        {"a /msg line shows its text in the chat", {msg_line}, {}, {"^1hi"}},
        {"another host command shows nothing", {host_command}, {}, {}},
        {"a text ends at its first zero byte", {from_hex("14 2D 01 FF 0C 00 00 00 00 00 0A 0A 61 62 00 00 63 64 65 66")},
         {{12, {0, 0, 10, 10, ButtonLook::TextOnly, "ab"}}}, {}},
        {"a text that fills the packet has no zero byte", {from_hex("10 2D 01 FF 0C 00 20 00 01 02 03 04 77 78 79 7A")},
         {{12, {1, 2, 3, 4, ButtonLook::Dark, "wxyz"}}}, {}},
        {"both style bits: dark wins", {from_hex("0C 2D 01 FF 0D 00 30 00 01 02 03 04")},
         {{13, {1, 2, 3, 4, ButtonLook::Dark, ""}}}, {}},
    };
    // Every button here goes to UCID 255, so the host's screen shows it.
    for (const auto& c : cases) {
        // A fresh model for each case, since many cases use the same ClickIDs and a leftover
        // button would change the next result. No add_screen is needed: the host's screen exists
        // from the start.
        ScreenModel screen;
        for (const auto& packet : c.packets) screen.apply(packet);
        const auto& buttons = screen.buttons(ScreenModel::HOST);
        // The count is compared first. With equal sizes, finding each expected ClickID below also
        // proves that no extra button is on the screen.
        ASSERT_EQ(buttons.size(), c.buttons.size()) << c.why;
        for (const auto& [id, want] : c.buttons) {
            auto it = buttons.find(static_cast<std::uint8_t>(id));
            // This must stop the test on failure, because the next line dereferences the iterator.
            ASSERT_NE(it, buttons.end()) << c.why << ": ClickID " << id;
            const ShownButton& got = it->second;
            EXPECT_EQ(got.left, want.left) << c.why;
            EXPECT_EQ(got.top, want.top) << c.why;
            EXPECT_EQ(got.width, want.width) << c.why;
            EXPECT_EQ(got.height, want.height) << c.why;
            EXPECT_EQ(got.look(), want.look) << c.why;
            EXPECT_EQ(got.text, want.text) << c.why;
        }
        std::vector<std::string> chat;
        for (const auto& line : screen.chat()) chat.push_back(line.text);
        EXPECT_EQ(chat, c.chat) << c.why;
    }
}

// The calls build on each other and must stay in this order: the button has to be shown before its
// deletion can count as a change.
TEST(ScreenModel, ReportsWhetherThePictureChanged) {
    ScreenModel screen;
    EXPECT_TRUE(screen.apply(from_hex("0C 2D 01 FF 03 00 10 00 B2 37 0A 41")));
    // ClickID 11 (0B) is deleted while only button 3 is shown, so the packet is well formed but
    // the picture stays the same.
    EXPECT_FALSE(screen.apply(from_hex("08 2A 01 00 FF 0B 00 00"))) << "nothing to delete";
    EXPECT_TRUE(screen.apply(from_hex("08 2A 01 00 FF 03 00 00")));
    EXPECT_FALSE(screen.apply(from_hex("04 03 00 00"))) << "a keep-alive answer draws nothing";
    // Ten bytes, where a button needs twelve before its text. Button 3 was deleted two steps
    // earlier, so accepting this packet would put up a new button and return true; false shows
    // that it was dropped.
    EXPECT_FALSE(screen.apply(from_hex("0A 2D 01 FF 03 00 10 00 B2 37"))) << "shorter than a button's header";
}

TEST(ScreenModel, DrawsHigherClickIdsOnTop) {
    ScreenModel screen;
    // The lamp goes out first and its frame after it, as in the light's second pass.
    screen.apply(from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 31 95 00"));
    // Arrival order is 10, 5, 3, the exact reverse of the expected drawing order. A model that
    // drew buttons as they came in would fail.
    screen.apply(from_hex("0C 2D 01 FF 05 00 20 00 B3 38 08 3F"));
    screen.apply(from_hex("0C 2D 01 FF 03 00 10 00 B2 37 0A 41"));
    std::vector<int> order;
    for (const ShownButton* button : screen.drawing_order(ScreenModel::HOST)) order.push_back(button->click_id);
    // The list runs from the bottom up: whatever is drawn last covers the rest, so the lamp (10)
    // ends up above its panel (5) and frame (3).
    EXPECT_EQ(order, (std::vector<int>{3, 5, 10}));
}

// Each connection's screen, as ClickID and text of every button on it.
using Screens = std::map<int, std::map<int, std::string>>;

// Takes a plain copy of the screens, so that a whole set can be compared with one EXPECT_EQ and
// later packets don't alter it.
Screens screens_of(const ScreenModel& screen, std::initializer_list<int> connections) {
    Screens shown;
    for (int ucid : connections) {
        // Indexing creates the entry even when the screen has no buttons. Expected values must
        // therefore list such a connection as {1, {}} and not leave it out. A connection without a
        // screen looks the same here as one with an empty screen.
        auto& buttons = shown[ucid];
        for (const auto& [id, button] : screen.buttons(static_cast<std::uint8_t>(ucid))) buttons[id] = button.text;
    }
    return shown;
}

// Like ScreenCase, but looks at three screens at once, so a button that leaks onto a neighbour's
// screen fails the case as surely as one that doesn't arrive.
struct ConnectionCase {
    const char* why;
    std::vector<Bytes> packets;
    Screens shown;  // the screens of the host (0) and of connections 1 and 2
};

// The simulator keeps buttons per connection: a button or a deletion for
// UCID U reaches U's screen alone, one for 255 every screen, the host's too.
TEST(ScreenModel, KeepsEachConnectionsButtonsOnItsOwnScreen) {
    // Welcome button 50, "^1 " for everybody, "^2 " for one connection.
    const Bytes to_all = from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00");
    // The four button 50 packets share ClickID and position and so compete for the same place.
    // Only the UCID in byte 3 (FF, 01, 00, 07) and the colour digit differ: "^1 " on a screen came
    // from the packet to all, "^2 " from one addressed to a single connection.
    const Bytes to_1 = from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 32 20 00");
    const Bytes to_host = from_hex("10 2D 01 00 32 00 10 00 85 00 0B 07 5E 32 20 00");
    const Bytes to_7 = from_hex("10 2D 01 07 32 00 10 00 85 00 0B 07 5E 32 20 00");
    const Bytes frame_to_2 = from_hex("0C 2D 01 02 03 00 10 00 B2 37 0A 41");
    // In deletions the UCID is byte 4: 01, 00, FF and 07 in these four packets, each for ClickID
    // 0x32, which is 50.
    const Bytes delete_for_1 = from_hex("08 2A 01 00 01 32 00 00");
    const Bytes delete_for_host = from_hex("08 2A 01 00 00 32 00 00");
    const Bytes delete_for_all = from_hex("08 2A 01 00 FF 32 00 00");
    const Bytes delete_for_7 = from_hex("08 2A 01 00 07 32 00 00");

    // Order within a case matters where both packets reach the same screen: {to_all, to_1} leaves
    // "^2 " on screen 1, {to_1, to_all} leaves "^1 ". The later packet wins, whether it was sent
    // to one connection or to all.
    const ConnectionCase cases[] = {
        {"255 reaches every screen, the host's included", {to_all},
         {{0, {{50, "^1 "}}}, {1, {{50, "^1 "}}}, {2, {{50, "^1 "}}}}},
        {"a button for connection 1 shows on its screen alone", {to_1}, {{0, {}}, {1, {{50, "^2 "}}}, {2, {}}}},
        {"a button for the host shows on the host's screen alone", {to_host}, {{0, {{50, "^2 "}}}, {1, {}}, {2, {}}}},
        {"a button for a connection without a screen shows nowhere", {to_7}, {{0, {}}, {1, {}}, {2, {}}}},
        {"two connections, a button each", {to_1, frame_to_2}, {{0, {}}, {1, {{50, "^2 "}}}, {2, {{3, ""}}}}},
        {"a button for one connection replaces its ClickID there alone", {to_all, to_1},
         {{0, {{50, "^1 "}}}, {1, {{50, "^2 "}}}, {2, {{50, "^1 "}}}}},
        {"a button for everybody replaces the one sent to one connection", {to_1, to_all},
         {{0, {{50, "^1 "}}}, {1, {{50, "^1 "}}}, {2, {{50, "^1 "}}}}},
        {"a deletion for connection 1 leaves the others' button", {to_all, delete_for_1},
         {{0, {{50, "^1 "}}}, {1, {}}, {2, {{50, "^1 "}}}}},
        {"a deletion for the host leaves the players' button", {to_all, delete_for_host},
         {{0, {}}, {1, {{50, "^1 "}}}, {2, {{50, "^1 "}}}}},
        {"a deletion for everybody empties every screen", {to_all, delete_for_all}, {{0, {}}, {1, {}}, {2, {}}}},
        {"a deletion for everybody also takes a button sent to one", {to_1, delete_for_all},
         {{0, {}}, {1, {}}, {2, {}}}},
        {"a deletion for a connection without a screen changes nothing", {to_all, delete_for_7},
         {{0, {{50, "^1 "}}}, {1, {{50, "^1 "}}}, {2, {{50, "^1 "}}}}},
    };
    for (const auto& c : cases) {
        ScreenModel screen;
        // Screens must be added before the packets, since a button goes only to screens that exist
        // when it arrives. Connection 7 is deliberately not added, for the cases about a
        // connection without a screen.
        screen.add_screen(1);
        screen.add_screen(2);
        for (const auto& packet : c.packets) screen.apply(packet);
        EXPECT_EQ(screens_of(screen, {0, 1, 2}), c.shown) << c.why;
    }
}

TEST(ScreenModel, ShiftIClearsOneScreenAndLaterButtonsShowThereAgain) {
    ScreenModel screen;
    screen.add_screen(1);
    screen.add_screen(2);
    EXPECT_TRUE(screen.apply(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00")));
    EXPECT_TRUE(screen.apply(from_hex("0C 2D 01 01 03 00 10 00 B2 37 0A 41")));
    // The result is the number of buttons taken off: button 50 came with UCID 255 and button 3
    // with UCID 1, and both stood on screen 1.
    EXPECT_EQ(screen.clear(1), 2u) << "the button for everybody and the one for connection 1";
    EXPECT_EQ(screens_of(screen, {0, 1, 2}), (Screens{{0, {{50, "^1 "}}}, {1, {}}, {2, {{50, "^1 "}}}}));
    EXPECT_EQ(screen.clear(1), 0u) << "nothing left to clear";
    EXPECT_EQ(screen.clear(9), 0u) << "no such screen";
    // Clearing empties the screen but doesn't remove it, so a new button for connection 1 is
    // accepted and counts as a change. After drop_player_screens the same packet would show
    // nothing.
    EXPECT_TRUE(screen.apply(from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 32 20 00")));
    EXPECT_EQ(screens_of(screen, {0, 1, 2}), (Screens{{0, {{50, "^1 "}}}, {1, {{50, "^2 "}}}, {2, {{50, "^1 "}}}}));
    EXPECT_FALSE(screen.apply(from_hex("10 2D 01 07 32 00 10 00 85 00 0B 07 5E 32 20 00")))
        << "a button for a connection without a screen changes no screen";
}

TEST(ScreenModel, ANewLinkDropsThePlayersScreensAndKeepsTheHosts) {
    ScreenModel screen;
    screen.add_screen(1);
    screen.apply(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00"));
    // Adding twice must not reset the screen: button 50 from the packet above has to survive this
    // call.
    screen.add_screen(1);
    EXPECT_EQ(screen.buttons(1).size(), 1u) << "a screen added again keeps its buttons";
    screen.drop_player_screens();
    // Screen 1 reads as empty here whether it was removed or merely cleared. The packet that
    // follows tells the two apart, as a cleared screen would show it.
    EXPECT_EQ(screens_of(screen, {0, 1}), (Screens{{0, {{50, "^1 "}}}, {1, {}}}));
    screen.apply(from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 32 20 00"));
    EXPECT_TRUE(screen.buttons(1).empty()) << "connection 1 has no screen until it joins again";
}

TEST(ScreenModel, KeepsTheLastHundredChatLines) {
    ScreenModel screen;
    for (int i = 0; i < 130; ++i) screen.add_chat("line " + std::to_string(i));
    // Has to be an ASSERT: front() and back() below are undefined on an empty container.
    ASSERT_EQ(screen.chat().size(), 100u);
    EXPECT_EQ(screen.chat().front().text, "line 30");
    EXPECT_EQ(screen.chat().back().text, "line 129");
}

// The input is in the simulator's bytes, the expected runs in UTF-8. A run's width is in screen
// columns, so it can differ from the length of its text: a bullet is three bytes but one column.
struct ColourCase {
    const char* why;
    std::string bytes;
    std::vector<ColourRun> runs;
};

void expect_runs(const std::vector<ColourCase>& cases) {
    for (const auto& c : cases) {
        const auto runs = colour_runs(c.bytes);
        EXPECT_EQ(runs, c.runs) << c.why;
        int width = 0;
        // Summed from the expected runs, not from those returned, so visible_width is checked
        // against the case's own numbers. For the light's legend that is 6 + 1 = 7.
        for (const auto& run : c.runs) width += run.width;
        EXPECT_EQ(visible_width(runs), width) << c.why;
    }
}

TEST(ColourText, ReadsCodesBulletsAndCharacters) {
    // A run starts where text in a new colour starts, and blanks belong to the run they stand in:
    // the legend's first run has three bullets and three blanks, width 6. Codes that colour no
    // text leave no run behind, so "^1^2x" gives one run, not two.
    expect_runs({
        {"no code: the default colour", "plain", {{DEFAULT_COLOUR, "plain", 5}}},
        {"two codes, two runs", "^1red^7white", {{1, "red", 3}, {7, "white", 5}}},
        {"every digit is a colour", "^0a^4b^5c^6d^9e",
         {{0, "a", 1}, {4, "b", 1}, {5, "c", 1}, {6, "d", 1}, {9, "e", 1}}},
        {"0x95 is one bullet", "^3\x95 \x95", {{3, "\xE2\x80\xA2 \xE2\x80\xA2", 3}}},
        {"the legend of the light", "^3\x95 \x95 \x95 ^2\x95",
         {{3, "\xE2\x80\xA2 \xE2\x80\xA2 \xE2\x80\xA2 ", 6}, {2, "\xE2\x80\xA2", 1}}},
        {"a code with nothing after it draws nothing", "^1^2x", {{2, "x", 1}}},
        {"a caret before a letter that is no escape is shown", "^x!luz", {{DEFAULT_COLOUR, "^x!luz", 6}}},
        {"^L is the page the text starts in and shows nothing", "^L!luz", {{DEFAULT_COLOUR, "!luz", 4}}},
        {"a caret at the end is shown", "ab^", {{DEFAULT_COLOUR, "ab^", 3}}},
        {"^^ is an escaped caret: the digit after it is text, not a colour", "^^1x",
         {{DEFAULT_COLOUR, "^1x", 3}}},
        {"Latin-1 letters become UTF-8", "caf\xE9", {{DEFAULT_COLOUR, "caf\xC3\xA9", 4}}},
        {"a control byte shows as a dot", "a\x01", {{DEFAULT_COLOUR, "a\xC2\xB7", 2}}},
        {"an empty text has no run", "", {}},
        {"only codes: no run", "^7", {}},
    });
}

// Bytes as the simulator gets them; the characters written out from the
// code pages' tables. Han, kana and Hangul take two columns.
TEST(ColourText, ReadsEachTextInItsCodePages) {
    // Short name for the table below. Most of its texts set only a code page, and a page code
    // leaves the colour at its default.
    const int D = DEFAULT_COLOUR;
    // Some literals are split, as in "\x81" "b", because a hex escape takes in every hex digit
    // after it. A page change doesn't start a new run: 0xC1 read in three pages gives one run of
    // three characters. Widths add up across pages too: in the case with colours inside a page,
    // the second run is a Cyrillic letter, a blank and a two-column kana, 1 + 1 + 2 = 4.
    expect_runs({
        {"1252 from the start, 0x80-0x9F included: euro, bullet, S caron, trade mark, Y diaeresis",
         "\x80\x95\x8A\x99\x9F", {{D, "\xE2\x82\xAC\xE2\x80\xA2\xC5\xA0\xE2\x84\xA2\xC5\xB8", 5}}},
        {"0x81 is no character in 1252: the stand-in", "a\x81" "b", {{D, "a\xC2\xB7" "b", 3}}},
        {"Polish in 1250: \"\xC5\x81\xC3\xB3" "d\xC5\xBA\"", "^E\xA3\xF3" "d\x9F",
         {{D, "\xC5\x81\xC3\xB3" "d\xC5\xBA", 4}}},
        {"Greek in 1253: alpha theta eta-tonos nu alpha", "^G\xC1\xE8\xDE\xED\xE1",
         {{D, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", 5}}},
        {"0xD2 is a hole in 1253: the stand-in", "^G\xD2", {{D, "\xC2\xB7", 1}}},
        {"Cyrillic in 1251: Pe er i ve ie te", "^C\xCF\xF0\xE8\xE2\xE5\xF2",
         {{D, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", 6}}},
        {"Turkish g breve in 1254, Baltic a ogonek in 1257", "^T\xF0^B\xE0", {{D, "\xC4\x9F\xC4\x85", 2}}},
        {"hiragana a, i, n in 932 (U+3041.. is 0x829F..): two columns each", "^J\x82\xA0\x82\xA2\x82\xF1",
         {{D, "\xE3\x81\x82\xE3\x81\x84\xE3\x82\x93", 6}}},
        {"katakana ta is 0x83 0x5E: its trail byte is a caret, and 1 after it is text", "^J\x83\x5E" "1",
         {{D, "\xE3\x82\xBF" "1", 3}}},
        {"a halfwidth katakana is one byte and one column in 932", "^J\xB1", {{D, "\xEF\xBD\xB1", 1}}},
        {"Chinese in 950 and 936, Korean in 949", "^H\xA4\x40^S\xC4\xE3^K\xB0\xA1",
         {{D, "\xE4\xB8\x80\xE4\xBD\xA0\xEA\xB0\x80", 6}}},
        {"the page lasts to the end of the text: one byte in three pages", "^G\xC1^C\xC1^L\xC1",
         {{D, "\xCE\x91\xD0\x91\xC3\x81", 3}}},
        {"colour codes inside a page leave the page as it is", "^C^1\xC1^2\xC1 ^J\x82\xA0",
         {{1, "\xD0\x91", 1}, {2, "\xD0\x91 \xE3\x81\x82", 4}}},
        {"a lead byte at the end of the text: the stand-in", "^Ja\x82", {{D, "a\xC2\xB7", 2}}},
        {"a lead byte that makes no pair with the caret after it: the stand-in, then a colour",
         "^J\x82^1x", {{D, "\xC2\xB7", 1}, {1, "x", 1}}},
        {"the escaped characters", "^v^a^c^d^s^q^t^l^r^h^^", {{D, "|*:\\/?\"<>#^", 11}}},
        {"escaped characters in a double-byte page", "^J^v\x82\xA0^^", {{D, "|\xE3\x81\x82^", 4}}},
    });
}

TEST(ColourText, PlainTextDropsTheCodes) {
    EXPECT_EQ(plain_text("^1Demo ^7Server"), "Demo Server");
    // Only the codes go; the remaining bytes are still converted, so 0x95 comes out as the UTF-8
    // bullet.
    EXPECT_EQ(plain_text("^3\x95"), "\xE2\x80\xA2");
}

TEST(ColourText, TheTenColoursDiffer) {
    // Starting b at a + 1 compares each of the 45 pairs once and no colour with itself.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            // STRNE compares the characters of the two strings; a plain NE on C strings would
            // compare only their addresses.
            EXPECT_STRNE(colour_hex(a), colour_hex(b)) << a << " and " << b;
            EXPECT_NE(colour_ansi(a), colour_ansi(b)) << a << " and " << b;
        }
    // Pins one exact value besides the differences, so a change to this green shows up here.
    EXPECT_STREQ(colour_hex(2), "#2ecc40") << "green lamps are drawn in this green";
}

}  // namespace
