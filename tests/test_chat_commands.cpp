// Chat commands: which messages count as a command, and the bytes that each
// reaction puts on the wire, checked against hex written from the layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chat_commands.h"
#include "guarded_bytes.h"
#include "pause_recording_clock.h"
#include "recording_sink.h"
#include "sim_peer.h"

namespace {

// The three texts that reaction_of looks for ("FB", "WEB", "LIGHT") are set here, so changing one
// of them means changing its comparison there too. Value-initialising the struct first leaves
// whatever is not copied below as zero bytes.
Settings make_settings() {
    Settings s{};
    std::strcpy(s.facebook_text, "FB");
    std::strcpy(s.web_text, "WEB");
    std::strcpy(s.light_message, "LIGHT");
    std::strcpy(s.info_line_1, "i1");
    std::strcpy(s.info_line_2, "i2");
    std::strcpy(s.info_line_3, "i3");
    std::strcpy(s.info_line_4, "i4");
    std::strcpy(s.info_line_5, "i5");
    return s;
}

// A 68-byte IS_MST: Size 68, Type 13, then Msg holding `line`, zero-filled.
std::string mst_hex(const std::string& line) {
    // Byte 0 is 0x44, which is 68, so Msg begins at byte 4 and has 64 bytes, the last of them left
    // for the zero byte when the line has at most 63 characters.
    Bytes packet = from_hex("44 0D 00 00");
    packet.insert(packet.end(), line.begin(), line.end());
    // This also cuts: a line of more than 64 characters would lose its end here without any
    // message, so callers keep their lines to 63.
    packet.resize(68, 0);
    return to_hex(packet);
}

// Comparing lists of hex text makes a failure print the packets readably, and checks their number
// and order together with their bytes.
std::vector<std::string> hex_of(const std::vector<Bytes>& packets) {
    std::vector<std::string> out;
    for (const Bytes& p : packets) out.push_back(to_hex(p));
    return out;
}

// Each literal goes through bytes and back, so its capitals and spacing need not match what to_hex
// writes: "2D" here equals "2d" there.
std::vector<std::string> hex_list(std::initializer_list<const char*> literals) {
    std::vector<std::string> out;
    for (const char* l : literals) out.push_back(to_hex(from_hex(l)));
    return out;
}

// The Msg text of an IS_MST, up to its zero byte.
std::string line_of(const Bytes& mst) {
    // Reading stops at the packet's end as well as at a zero byte, so a Msg filled to its last
    // byte is still read within bounds.
    std::string text;
    for (std::size_t i = 4; i < mst.size() && mst[i] != 0; ++i) text += static_cast<char>(mst[i]);
    return text;
}

// Names the reaction that a run of packets is, from its first packets, with
// the settings of make_settings(); anything else is shown as it came.
std::string reaction_of(const std::vector<Bytes>& packets) {
    // The order of the checks matters: packets[0] exists only once the empty list has been
    // returned, and packets[1] below is looked at only after the count has been found to be 28.
    if (packets.empty()) return "none";
    const Bytes& first = packets[0];
    if (packets.size() == 1 && first[1] == 13) {
        if (line_of(first) == "/msg ^3>> ^7Our facebook is: ^7FB") return "!fb";
        if (line_of(first) == "/msg ^3>> ^7Web page: ^7WEB") return "!web";
    }
    // The light is one chat line and 27 packets after it. The second packet must be a button (type
    // 45) whose id, at byte 4, is 2. The rest is not looked at here; the light's own test checks
    // more of its bytes.
    if (packets.size() == 28 && first[1] == 13 && line_of(first) == "/msg LIGHT" && packets[1][1] == 45 &&
        packets[1][4] == 2)
        return "!luz";
    // Both info reactions send five packets that begin with button 10, but the id sits at a
    // different place: byte 4 when a button is shown (type 45), byte 5 when one is deleted (type
    // 42).
    if (packets.size() == 5 && first[1] == 45 && first[4] == 10) return "!r1";
    if (packets.size() == 5 && first[1] == 42 && first[5] == 10) return "!r0";
    // Unrecognised packets are returned as hex rather than as "none", so a wrong or partial
    // reaction cannot pass for silence, and the failing comparison shows what was sent.
    std::string shown = "unexpected:";
    for (const Bytes& p : packets) shown += " [" + to_hex(p) + "]";
    return shown;
}

// Holds what the handler needs and turns one chat packet into the packets it sent. GoogleTest
// builds a new fixture for each test, so settings, stale bytes and the light's delay do not carry
// over between tests; they do carry over between the rows of a table inside one test.
class ChatCommands : public ::testing::Test {
protected:
    // Runs the handler on `packet`, read in place in a buffer whose bytes
    // past its Size are those of `stale` (as the reader's buffer holds what
    // came before), and names what it sent.
    std::string react_to(const Bytes& packet) { return reaction_of(run_handler(packet)); }
    // For texts such as "^x!r1", TextStart 2 is the place of the "!" itself; being other than 0,
    // it also marks the line as typed by a player.
    std::vector<Bytes> packets_for(const std::string& text) { return run_handler(sim_packets::mso(text, 2)); }
    std::vector<Bytes> run_handler(const Bytes& packet) {
        // The stale bytes go in first and the packet is copied over their front, so whatever lies
        // behind the packet's own bytes survives. 255 is the largest Size one byte can give, so
        // the view always lies within the buffer; a longer packet would overrun the copy.
        Bytes buffer = stale;
        buffer.resize(255, 0);
        std::copy(packet.begin(), packet.end(), buffer.begin());
        // The view's length comes from the packet's byte 0, not from the buffer, so bytes past it
        // are present in memory but outside the packet. That is what the StaleBytes tests rely on.
        handle_chat_message(PacketView{buffer.data(), packet[0]}, settings, connections, sink, clock,
                            [this] { return random_value; });
        // Taking the packets also empties the sink, so the next row of a table starts with nothing
        // sent.
        return sink.take();
    }

    Settings settings = make_settings();
    // The tests put nothing into this table themselves; the reactions are expected without any
    // connection having been recorded.
    ConnectionTable connections;
    RecordingSink sink;
    PauseRecordingClock clock;
    // The handler's random source reads this member at the moment of the draw, so a test sets it
    // before it runs the handler.
    int random_value = 0;  // every draw of the light's delay
    Bytes stale;           // the buffer's bytes behind the packet
};

// One table row: a chat text, the TextStart sent with it, and the name reaction_of must give for
// the result.
struct RecognitionCase {
    const char* text;
    std::uint8_t text_start;
    const char* reaction;
    const char* why;
};

// The first rule. In these rows TextStart points where no command begins, so
// only the first rule can take the line.
TEST_F(ChatCommands, RecognisesACommandTwoPlacesAfterTheFirstCaretOrCapitalL) {
    // Positions count from 0. In "aLb!fb" the L at 1 puts the command's place at 3, where the "!"
    // stands, while TextStart 2 points at the b: only the mark can find that command. In "^xy!fb"
    // the caret points at 2, which is the y, so nothing is sent.
    const RecognitionCase cases[] = {
        {"^x!luz", 2, "!luz", "caret at 0, one character, the command at 2"},
        {"^x!fb", 2, "!fb", "facebook"},
        {"^x!r1", 2, "!r1", "show the info buttons"},
        {"^x!r0", 2, "!r0", "delete the info buttons"},
        {"^x!web", 2, "!web", "web, with nothing after it"},
        {"Lx!fb", 2, "!fb", "a capital L counts like a caret"},
        {"aLb!fb", 2, "!fb", "the L need not stand at the start"},
        {"x^y!r0", 2, "!r0", "nor the caret"},
        {"^L!web", 2, "!web", "the caret at 0 is the first of the set, not the sequence ^L"},
        {"^L!web ", 2, "none", "!web followed by a space"},
        {"^x!webs", 2, "none", "!web followed by any other character"},
        {"^x!r10", 2, "!r1", "characters after !r1 are ignored"},
        {"^x!luzzz", 2, "!luz", "characters after !luz are ignored"},
        {"^x!fb please", 2, "!fb", "characters after !fb are ignored"},
        {"^x!r0!r1", 2, "!r0", "characters after !r0 are ignored"},
        {"^!fb", 2, "none", "the ! directly after the caret"},
        {"^xy!fb", 2, "none", "the ! three places after the caret"},
        {"Lxy!luz", 2, "none", "the ! three places after the L"},
        {"a!^b!fb", 2, "none", "the first caret stands after the first !"},
        {"^x!lu", 2, "none", "!lu is not !luz"},
        {"^x!", 2, "none", "a lone !"},
        {"^x!LUZ", 2, "none", "capitals differ"},
        {"^x!FB", 2, "none", "capitals differ"},
        {"^x!Web", 2, "none", "capitals differ"},
        {"^x!r2", 2, "none", "!r followed by a digit other than 0 and 1"},
        {"^7Driver ^7: !luz", 12, "none", "a colour code and a name before the command"},
        {"^x!go !fb", 2, "none", "the first ! starts no command word, a later one does not count"},
        {"abc !fb", 2, "none", "neither caret nor capital L (in the sanitizer build, UBSan stops on any offset "
                               "taken from the mark that is not there)"},
        {"lx!fb", 1, "none", "a small l is not a capital L (TextStart at x!fb)"},
        {"!fb", 2, "none", "a ! at position 0"},
        {"!L!fb", 1, "none", "a ! at position 0, even with a caret set member after it (TextStart at L!fb)"},
        {"!fb L", 1, "none", "a command word at position 0 with its L after it: the first rule finds no command, "
                             "and TextStart points past the !"},
        {"^x!fb", 0, "none", "TextStart 0: a line no player typed"},
        {"^x!luz", 0, "none", "TextStart 0 whatever the text"},
        {"^x!fb", 200, "!fb", "the text is read from Msg's first byte, whatever TextStart says"},
    };
    for (const auto& c : cases) {
        // TextStart is cast to int in the message because a std::uint8_t would be streamed as a
        // character, and the row could not be told from the output.
        EXPECT_EQ(react_to(sim_packets::mso(c.text, c.text_start)), c.reaction)
            << "text \"" << c.text << "\", TextStart " << int(c.text_start) << ": " << c.why;
    }
}

// Player lines as the simulator lays them out: the name without its colour
// codes (code-page escapes and "^^" for a caret kept), " : ", the message's
// code-page escape, then the typed text at TextStart.
TEST_F(ChatCommands, RecognisesACommandAtTheStartOfTheTypedText) {
    // In "Luis : ^L!fb" the capital L at 0 points the first rule at position 2, the i, so the
    // command must come from TextStart: 9 is the "!" itself, and 7 is the caret, from which
    // passing over the two characters of ^L also leads to 9. In the last row both rules would find
    // a word, !r1 at 2 and !r0 at 10, and only the first may react.
    const RecognitionCase cases[] = {
        {"Mara : ^L!fb", 9, "!fb", "a plain name; the first rule takes it too, and it reacts once"},
        {"Paolo : ^L!fb", 10, "!fb", "another plain name"},
        {"Luis : ^L!fb", 9, "!fb", "a capital L in the name"},
        {"^E\xA3ukasz : ^L!fb", 13, "!fb", "a letter with its code-page escape in the name"},
        {"Ana! : ^L!fb", 9, "!fb", "a ! in the name"},
        {"Bob^^ : ^L!fb", 10, "!fb", "a caret in the name, written ^^"},
        {"Mara : !fb", 7, "!fb", "the layout without ^L"},
        {"Luis : ^E!luz", 9, "!luz", "a message escaped with ^E"},
        {"Luis : ^L!luz", 9, "!luz", "the light"},
        {"Luis : ^L!r1", 9, "!r1", "show the info buttons"},
        {"Luis : ^L!r0", 9, "!r0", "delete the info buttons"},
        {"Luis : ^L!web", 9, "!web", "web, with nothing after it"},
        {"Luis : ^L!fb please", 9, "!fb", "characters after !fb are ignored"},
        {"Luis : ^L!r10", 9, "!r1", "characters after !r1 are ignored"},
        {"Luis : ^L!fb", 7, "!fb", "a code-page escape right at TextStart is passed over"},
        {"Luis : ^1!luz", 7, "!luz", "a colour code right at TextStart is passed over"},
        {"Lu!x : ^L!fb", 9, "!fb", "the first rule finds no word at its !, the typed text holds one"},
        {"^x!r1 : ^L!r0", 10, "!r1", "the first rule keeps the lines it takes, with its own reaction"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(react_to(sim_packets::mso(c.text, c.text_start)), c.reaction)
            << "text \"" << c.text << "\", TextStart " << int(c.text_start) << ": " << c.why;
    }
}

// Lines with a player's name in them that stay ignored.
TEST_F(ChatCommands, IgnoresTypedTextThatDoesNotBeginWithACommand) {
    // Each name here is Luis, whose L points the first rule at the i, so the outcome rests on the
    // typed text alone. "Luis : ^L!fb" has 12 characters, at 0 to 11: TextStart 12 is its end and
    // 40 lies far beyond. With "^L^L!fb" at 7, passing over one escape leaves "^L!fb", which
    // begins with no command.
    const RecognitionCase cases[] = {
        {"Luis : ^L!web now", 9, "none", "!web with text after it"},
        {"Luis : ^L!LUZ", 9, "none", "capitals differ"},
        {"Luis : ^L!Fb", 9, "none", "capitals differ"},
        {"Luis : ^L!lu", 9, "none", "!lu is not !luz"},
        {"Luis : ^L!r2", 9, "none", "!r followed by a digit other than 0 and 1"},
        {"Luis : ^L!fb", 40, "none", "TextStart past the end of the text"},
        {"Luis : ^L!fb", 12, "none", "TextStart right at the end of the text"},
        {"Luis : ^L!fb", 0, "none", "TextStart 0: a line no player typed"},
        {"Luis : ^L^L!fb", 7, "none", "only one escape is passed over"},
        {"Luis : ^x!fb", 7, "none", "a caret and a letter that is no escape are not passed over"},
        {"Luis : hi !fb", 7, "none", "the command must begin the typed text"},
        {"Luis : ^L !fb", 9, "none", "a blank before the command"},
        {"Luis : ^Lhi", 9, "none", "no command at all"},
        {"Luis : ^L!", 9, "none", "a lone !"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(react_to(sim_packets::mso(c.text, c.text_start)), c.reaction)
            << "text \"" << c.text << "\", TextStart " << int(c.text_start) << ": " << c.why;
    }
}

TEST_F(ChatCommands, TheTextEndsAtItsFirstZeroByte) {
    // The length 11 is given because a std::string made from the literal alone would stop at the
    // zero byte: 6 characters of "^x!web", the zero, then 4 of "more". Since !web counts only with
    // nothing after it, the reaction shows that the text ended at the zero.
    EXPECT_EQ(react_to(sim_packets::mso(std::string("^x!web\0more", 11), 2)), "!web")
        << "what follows the zero byte is not part of the text";
    EXPECT_EQ(react_to(sim_packets::mso(std::string("^x!\0fb", 6), 2)), "none")
        << "the command word lies past the zero byte";
}

TEST_F(ChatCommands, NoPacketOrAnotherTypeSendsNothing) {
    // Called directly, since run_handler reads the packet's byte 0 and so cannot be given a packet
    // without bytes.
    handle_chat_message(PacketView{}, settings, connections, sink, clock, [] { return 0; });
    EXPECT_EQ(reaction_of(sink.take()), "none") << "no packet at all";
    Bytes ncn_typed_fb = sim_packets::mso("^x!fb", 2);
    // Only the Type byte changes. The same text and TextStart in a chat packet give !fb in the
    // table of the first rule, so the silence here comes from the type alone.
    ncn_typed_fb[1] = 18;
    EXPECT_EQ(react_to(ncn_typed_fb), "none") << "a packet of type 18 holding a command's bytes";
}

TEST_F(ChatCommands, ShowsTheFiveInfoButtons) {
    std::strcpy(settings.info_line_1, "abc");
    std::strcpy(settings.info_line_2, "");
    std::strcpy(settings.info_line_3, "12345");
    std::strcpy(settings.info_line_4, "wxyz");
    std::strcpy(settings.info_line_5, "q");
    // Size is the 12 bytes of the header plus the text filled with zero bytes to a multiple of 4:
    // "12345" takes 8, giving 20 (0x14), while "wxyz" fills its 4 exactly, giving 16 (0x10). The
    // ids run from 0x0A to 0x0E, and byte 9 grows by 5 from button to button, the same value as
    // byte 11.
    EXPECT_EQ(hex_of(packets_for("^x!r1")),
              hex_list({
                  "10 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00",
                  "0C 2D 01 FF 0B 00 10 00 96 87 32 05",  // empty text: the header alone
                  "14 2D 01 FF 0C 00 10 00 96 8C 32 05 31 32 33 34 35 00 00 00",
                  "10 2D 01 FF 0D 00 10 00 96 91 32 05 77 78 79 7A",  // four characters, no zero byte
                  // the shorter text after "wxyz" is followed by zero bytes, not by "xyz"
                  "10 2D 01 FF 0E 00 10 00 96 96 32 05 71 00 00 00",
              }));
}

TEST_F(ChatCommands, InfoButtonTextsKeepTheirColourCodesAndFullLength) {
    const std::string long_text = "^1" + std::string(97, 'r');  // 99 characters, the longest setting
    std::strcpy(settings.info_line_1, long_text.c_str());
    const auto packets = packets_for("^x!r1");
    // An ASSERT, because packets[0] is read below and would be out of bounds if nothing had been
    // sent.
    ASSERT_EQ(packets.size(), 5u);
    Bytes expected = from_hex("70 2D 01 FF 0A 00 10 00 96 82 32 05");  // 12 + 100: 99 characters and a zero byte
    expected.insert(expected.end(), long_text.begin(), long_text.end());
    expected.push_back(0);
    EXPECT_EQ(to_hex(packets[0]), to_hex(expected));
}

// No !r1 comes first in this test, so all five deletions must go out without the handler having
// shown a button.
TEST_F(ChatCommands, DeletesTheInfoButtonsEvenWhenNoneIsShown) {
    EXPECT_EQ(hex_of(packets_for("^x!r0")), hex_list({
                                                "08 2A 01 00 FF 0A 00 00",
                                                "08 2A 01 00 FF 0B 00 00",
                                                "08 2A 01 00 FF 0C 00 00",
                                                "08 2A 01 00 FF 0D 00 00",
                                                "08 2A 01 00 FF 0E 00 00",
                                            }));
}

// A row names the setting it fills through a pointer to member, so one loop can serve the three
// commands that post a chat line.
struct ChatLineCase {
    const char* command;
    SettingText Settings::*setting;
    std::string value;
    std::string line;
    const char* why;
};

TEST_F(ChatCommands, ChatLinesInsertTheSettingAsPlainBytesAndCutAt63) {
    // These 62 characters are all different, so a cut at the wrong place or a shifted copy changes
    // the expected bytes. The room left for a setting is 63 minus the fixed part: 31 characters
    // before the facebook text leave 32, 24 before the web text leave 39, and "/msg " leaves 58
    // for the light.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const ChatLineCase cases[] = {
        {"^x!fb", &Settings::facebook_text, letters.substr(0, 40),
         "/msg ^3>> ^7Our facebook is: ^7" + letters.substr(0, 32), "40 characters keep their first 32"},
        {"^x!fb", &Settings::facebook_text, letters.substr(0, 32),
         "/msg ^3>> ^7Our facebook is: ^7" + letters.substr(0, 32), "32 characters fit exactly"},
        {"^x!fb", &Settings::facebook_text, "", "/msg ^3>> ^7Our facebook is: ^7", "an empty setting adds nothing"},
        {"^x!luz", &Settings::light_message, letters.substr(0, 58), "/msg " + letters.substr(0, 58),
         "58 characters go out whole"},
        {"^x!luz", &Settings::light_message, letters.substr(0, 59), "/msg " + letters.substr(0, 58),
         "59 characters lose the last"},
        {"^x!luz", &Settings::light_message, "go %s %d %n 100%", "/msg go %s %d %n 100%",
         "a % in a setting means nothing"},
        {"^x!web", &Settings::web_text, letters.substr(0, 39), "/msg ^3>> ^7Web page: ^7" + letters.substr(0, 39),
         "39 characters fit exactly"},
        {"^x!web", &Settings::web_text, letters.substr(0, 40), "/msg ^3>> ^7Web page: ^7" + letters.substr(0, 39),
         "40 characters lose the last"},
        {"^x!web", &Settings::web_text, "^1red %s", "/msg ^3>> ^7Web page: ^7^1red %s",
         "colour codes and % pass unchanged"},
    };
    for (const auto& c : cases) {
        // Starts each row from the default texts, so a long value from the row before does not
        // stay in another setting.
        settings = make_settings();
        std::strcpy(settings.*c.setting, c.value.c_str());
        const auto packets = packets_for(c.command);
        ASSERT_FALSE(packets.empty()) << c.why;
        // Only the first packet is compared, because !luz goes on with the packets of the light
        // after its chat line.
        EXPECT_EQ(to_hex(packets[0]), mst_hex(c.line)) << c.why;
        // mst_hex would shorten an overlong line without a word, so this makes sure that the row
        // itself expects at most 63 characters and a zero byte after them.
        ASSERT_LE(c.line.size(), 63u) << "the expectation itself must fit Msg";
    }
}

TEST_F(ChatCommands, LightCommandPostsItsLineThenRunsTheWholeLight) {
    // Fixes the light's random draw, so that the list of pauses checked at the end is the same on
    // every run.
    random_value = 1699;
    const auto packets = run_handler(sim_packets::mso("^x!luz", 2));
    ASSERT_EQ(packets.size(), 28u);
    EXPECT_EQ(to_hex(packets[0]), mst_hex("/msg LIGHT"));
    EXPECT_EQ(to_hex(packets[1]),
              to_hex(from_hex("18 2D 01 FF 02 00 10 00 B2 78 0A 05 5E 33 95 20 95 20 95 20 5E 32 95 00")))
        << "the light starts with its legend, right after the chat line";
    EXPECT_EQ(to_hex(packets[27]), to_hex(from_hex("08 2A 01 00 FF 0A 00 00"))) << "and ends deleting button 10";
    // Comparing the whole list checks the number and order of the pauses as well as their lengths.
    EXPECT_EQ(clock.pauses, (std::vector<int>{7000, 1000, 1000, 5000, 5000}));
}

// The reader's buffer keeps the bytes of earlier, longer packets past the
// current one's Size; they must never become part of the message.
class StaleBytes : public ChatCommands {
protected:
    // Leaves `text` at Msg's place, with TextStart 2, as stale bytes behind
    // the packets handled next.
    void leave_stale(const std::string& text) { stale = sim_packets::mso(text, 2); }
    // Builds a chat packet by hand: 8 bytes of header with TextStart at byte 7, then `msg` from
    // byte 8, cut or zero-filled to `size`. With a `size` of exactly 8 plus the length of `msg` no
    // zero byte is added, so the text ends only where the packet does.
    static Bytes raw_mso(std::uint8_t size, std::uint8_t text_start, const std::string& msg) {
        Bytes p = {size, 11, 0, 0, 0, 0, 0, text_start};
        p.insert(p.end(), msg.begin(), msg.end());
        p.resize(size);
        return p;
    }
};

TEST_F(StaleBytes, APacketShorterThanItsHeaderIsIgnored) {
    // Behind the four bytes of the packet the buffer now holds TextStart 2 at byte 7 and "^x!fb"
    // from byte 8. A handler that did not heed Size would see a complete facebook command.
    leave_stale("^x!fb");
    EXPECT_EQ(react_to(from_hex("04 0B 00 00")), "none");
}

// An IS_MSO of 4 to 7 bytes ends before TextStart (byte 7) and Msg: nothing
// of it is read past its Size. Each packet ends where the process may read
// no more, so a read of TextStart or Msg past it stops the test.
TEST_F(StaleBytes, AChatPacketShorterThanItsHeaderIsReadNoFurtherThanItsSize) {
    for (const char* packet : {"04 0B 00 00", "05 0B 00 00 02", "06 0B 00 00 02 00", "07 0B 00 00 02 00 00"}) {
        const Bytes bytes = from_hex(packet);
        // run_handler is not used here: its buffer is 255 bytes long, so a read past Size would
        // land in valid memory and go unnoticed.
        const GuardedBytes guarded(std::string(bytes.begin(), bytes.end()));
        handle_chat_message(PacketView{guarded.bytes(), guarded.size()}, settings, connections, sink, clock,
                            [] { return 0; });
        EXPECT_EQ(reaction_of(sink.take()), "none") << packet;
    }
}

TEST_F(StaleBytes, AHeaderWithoutMsgHoldsNoCommand) {
    // The stale text begins at byte 8, exactly where this packet of Size 8 ends, so reading even
    // an empty Msg without regard to Size would find the command.
    leave_stale("^x!fb");
    EXPECT_EQ(react_to(raw_mso(8, 2, "")), "none");
}

TEST_F(StaleBytes, AMsgWithoutZeroByteEndsAtTheSize) {
    leave_stale("^x!web");
    // Size 12 leaves 4 bytes for Msg, "^x!w". The stale "e" and "b" stand at bytes 12 and 13, just
    // where they would complete the word.
    EXPECT_EQ(react_to(raw_mso(12, 2, "^x!w")), "none") << "\"eb\" past the Size does not complete !web";
}

TEST_F(StaleBytes, StaleBytesDoNotSpoilACommandThatEndsAtTheSize) {
    leave_stale("^x!webX");
    // The opposite case: Size 14 ends right after "!web", and the stale X stands at byte 14.
    // Taking it as text would make the command "!webX", which is ignored.
    EXPECT_EQ(react_to(raw_mso(14, 2, "^x!web")), "!web") << "the X past the Size does not follow !web";
}

// Msg may hold bytes after the text's zero byte, within the Size, and the
// buffer holds an earlier packet's bytes after the Size: here "!fb" in both
// places, so that any read past the text's end shows as a reaction.
struct PastTheTextCase {
    // A std::string made with an explicit length, since a plain C string could not carry the bytes
    // behind the zero byte.
    std::string msg;  // Msg within the Size, zero bytes and what follows them included
    std::uint8_t text_start;
    const char* reaction;
    const char* why;
};

TEST_F(StaleBytes, NothingPastTheTextsEndIsReadAsText) {
    // The filler letters are neither carets nor capital Ls, so they give the first rule no mark.
    // In "AAAAAA^\0!fb" the caret stands at 6 and the zero byte at 7; stepping two places on
    // without looking would land on the "!" at 8, past the text's end. The last two rows do react,
    // which shows that the silent ones are not silent merely because of their layout.
    const PastTheTextCase cases[] = {
        {std::string("Mara : hi\0!fb", 13), 10, "none", "TextStart past the text's end, where \"!fb\" follows its zero"},
        {std::string("Mara : hi\0!fb", 13), 9, "none", "TextStart at the text's zero byte"},
        {std::string("AAAAAA^\0!fb", 11), 6, "none", "a lone caret at TextStart, the last character: nothing to pass over"},
        {std::string("AAAAAA^", 7), 6, "none", "a lone caret at TextStart, the last byte within the Size"},
        {std::string("AAAAAA^\0^L!fb", 13), 6, "none", "a lone caret, an escape and a command past its zero byte"},
        {std::string("AAAAAA!fb\0!r1", 13), 6, "!fb", "the typed text at TextStart is read as always"},
        {std::string("AAAAAA^L!fb", 11), 6, "!fb", "a caret and an escape at TextStart, then the command"},
    };
    for (const auto& c : cases) {
        // The packet ends with the last byte of `msg`, with no filling between it and the stale
        // bytes.
        const std::uint8_t size = static_cast<std::uint8_t>(8 + c.msg.size());
        // Filling all 255 bytes first makes the copy at offset `size` stay in bounds, and puts
        // zero bytes after the stale "!fb" so that it would read as a complete command.
        stale.assign(255, 0);
        const std::string earlier = "!fb";
        // run_handler overwrites only the first `size` bytes of this buffer, so "!fb" stays in
        // place directly behind the packet.
        std::copy(earlier.begin(), earlier.end(), stale.begin() + size);
        EXPECT_EQ(react_to(raw_mso(size, c.text_start, c.msg)), c.reaction)
            << c.why << " (TextStart " << int(c.text_start) << ", Size " << int(size) << ")";
    }
}

}  // namespace
