// Packet bytes as the add-on's builders make them, checked against hex
// written from the layouts, never against our own structs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "button_record.h"
#include "chat_line.h"
#include "object_control_record.h"
#include "packets.h"
#include "program.h"
#include "recording_sink.h"
#include "sim_peer.h"

namespace {

// Takes the record's memory up to its own Size field, not up to sizeof. A button without text thus
// gives 12 bytes although its struct holds 240 more, and a wrong Size shows up as a string of the
// wrong length. Size must count bytes and stay within the record.
template <typename Record>
std::string wire_hex(const Record& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return to_hex(Bytes(bytes, bytes + record.Size));
}

// Passes the literal through the same conversion as the packet, so spacing and letter case cannot
// make equal bytes differ: "0C 2D" becomes "0c 2d".
std::string hex_of(const char* literal) { return to_hex(from_hex(literal)); }

// The expected size is 12 plus the kept characters rounded up to a multiple of four: 5 characters
// take 8 bytes, so 20.
struct SizeRuleCase {
    std::size_t text_len;
    std::size_t more_len;
    int size;
    const char* why;
};

// Text and setting use different letters, so the check sees where one ends and the other begins as
// well as how much was kept.
TEST(ButtonRecord, SizeRulePadsTheTextToAMultipleOfFour) {
    const SizeRuleCase cases[] = {
        {0, 0, 12, "empty text: the header alone"},
        {1, 0, 16, "one character and three zero bytes"},
        {3, 0, 16, "three characters and one zero byte"},
        {4, 0, 16, "four characters fill the last word with no zero byte"},
        {5, 0, 20, "five characters start a new word"},
        {2, 3, 20, "a text and a setting count together"},
        {239, 0, 252, "one short of the field"},
        {240, 0, 252, "a full field has no zero byte and counts 240"},
        {200, 99, 252, "a setting that would run past the field is cut at its end"},
    };
    for (const auto& c : cases) {
        const std::string text(c.text_len, 't');
        const std::string more(c.more_len, 'm');
        const IS_BTN btn = make_button_record({10, ISB_LIGHT, 150, 130, 50, 5}, text.c_str(), more.c_str());
        EXPECT_EQ(btn.Size, c.size) << c.why;
        // For 200 and 99 characters this is 240, not 299: the setting keeps 40 of its characters,
        // in bytes 200 to 239.
        const std::size_t kept = std::min<std::size_t>(c.text_len + c.more_len, BTN_TEXT_SIZE);
        // Walks the whole field, also past Size, so bytes left unset behind a short text are
        // caught although they would not be sent.
        for (std::size_t i = 0; i < BTN_TEXT_SIZE; ++i) {
            const char want = i < c.text_len ? 't' : i < kept ? 'm' : '\0';
            ASSERT_EQ(btn.Text[i], want) << c.why << ": text byte " << i;
        }
    }
}

// The first header byte has to equal 12 + kept + zeros: 12 + 237 + 3 is 252 (FC), and 12 + 236 + 0
// is 248 (F8).
struct FullTextCase {
    std::size_t text_len;
    const char* header;  // the 12 bytes sent before the text
    std::size_t kept;    // characters sent
    std::size_t zeros;   // zero bytes after them
    const char* why;
};

// The longest buttons as they go on the wire: Size FC (252) is the 12-byte
// header and a text that fills all 240 bytes of its field, with no zero byte.
TEST(ButtonRecord, AFullTextGoesOutAs252BytesWithNoZeroByte) {
    const FullTextCase cases[] = {
        {240, "FC 2D 01 FF 0A 00 10 00 96 82 32 05", 240, 0, "240 characters fill the field: 252, no zero byte"},
        {241, "FC 2D 01 FF 0A 00 10 00 96 82 32 05", 240, 0, "a longer text is cut at the field's end"},
        {239, "FC 2D 01 FF 0A 00 10 00 96 82 32 05", 239, 1, "239 characters and one zero byte"},
        {237, "FC 2D 01 FF 0A 00 10 00 96 82 32 05", 237, 3, "237 characters and three zero bytes"},
        {236, "F8 2D 01 FF 0A 00 10 00 96 82 32 05", 236, 0, "236 characters, a multiple of 4: 248"},
    };
    for (const auto& c : cases) {
        const std::string text(c.text_len, 't');
        const IS_BTN btn = make_button_record({10, ISB_LIGHT, 150, 130, 50, 5}, text.c_str());
        // Going through a sink checks the number of bytes write_packet passes on, which wire_hex
        // would take from the record itself.
        RecordingSink sink;
        sink.write_packet(&btn);
        Bytes expected = from_hex(c.header);
        expected.insert(expected.end(), c.kept, 't');
        expected.insert(expected.end(), c.zeros, 0);
        ASSERT_EQ(sink.sent().size(), 1u);
        EXPECT_EQ(to_hex(sink.sent()[0]), to_hex(expected)) << c.why;
    }
}

// The characters of text and more are joined before padding, with no zero byte between them.
struct ButtonCase {
    ButtonPlace place;
    const char* text;
    const char* more;
    const char* hex;
    const char* why;
};

// In the second row "^7" and "Vis" make 5 characters, padded to 8, so Size is 20 (14 in hex). The
// place supplies 36 (54), the style, and then 45 01 3F 0D, which are 69, 1, 63 and 13.
TEST(ButtonRecord, BytesOnTheWire) {
    const ButtonCase cases[] = {
        {{50, ISB_LIGHT, 133, 0, 11, 7}, "^1 ", "", "10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00",
         "the first welcome button"},
        {{54, ISB_DARK, 69, 1, 63, 13}, "^7", "Vis", "14 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37 56 69 73 00 00 00",
         "a fixed text followed by a setting"},
        {{3, ISB_LIGHT, 178, 55, 10, 65}, "", "", "0C 2D 01 FF 03 00 10 00 B2 37 0A 41", "no text: the header alone"},
        {{10, 0, 164, 90, 38, 38}, "^2\x95", "", "10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00",
         "the green lamp, a byte of the 8-bit code page"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wire_hex(make_button_record(c.place, c.text, c.more)), hex_of(c.hex)) << c.why;
    }
}

// Two ids show that only the sixth byte follows the argument: 0A for 10, 0E for 14.
TEST(DeletionRecord, BytesOnTheWire) {
    EXPECT_EQ(wire_hex(make_deletion_record(10)), hex_of("08 2A 01 00 FF 0A 00 00"));
    EXPECT_EQ(wire_hex(make_deletion_record(14)), hex_of("08 2A 01 00 FF 0E 00 00"));
}

// The four values fill the last four bytes in this order, behind a fixed 08 3C 00 00.
struct ObjectControlCase {
    std::uint8_t action, index, identifier, data;
    const char* hex;
    const char* why;
};

// Flags are joined with OR in the last byte, so the three main reds must give 07 together. The
// identifier goes out as a plain number: 63 is 3F.
TEST(ObjectControlRecord, BytesOnTheWire) {
    const ObjectControlCase cases[] = {
        {OCO_LIGHTS_RESET, 0, 0, 0, "08 3C 00 00 04 00 00 00", "every light given back: all but the action zero"},
        {OCO_LIGHTS_SET, OCO_INDEX_MAIN, OCO_IDENTIFIER_ALL, OCO_MAIN_RED1 | OCO_MAIN_RED2 | OCO_MAIN_RED3,
         "08 3C 00 00 05 F0 FF 07", "the main lights with their three reds"},
        {OCO_LIGHTS_SET, AXO_START_LIGHTS2, 63, OCO_AXO_RED | OCO_AXO_AMBER, "08 3C 00 00 05 96 3F 03",
         "the second kind of layout object, the highest group, red and amber"},
        {OCO_LIGHTS_SET, AXO_START_LIGHTS3, 0, OCO_AXO_GREEN, "08 3C 00 00 05 97 00 08",
         "the third kind, group 0, green"},
        {OCO_LIGHTS_UNSET, AXO_START_LIGHTS1, 7, 0, "08 3C 00 00 06 95 07 00", "one group's objects of one kind given back"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wire_hex(make_object_control_record(c.action, c.index, c.identifier, c.data)), hex_of(c.hex)) << c.why;
    }
}

// A 68-byte IS_MST: Size 68, Type 13, then Msg holding `msg` as it stands.
std::string mst_hex(const std::string& msg) {
    Bytes packet = from_hex("44 0D 00 00");
    // Inserted by range, so a zero byte inside msg is kept and what follows it still counts; the
    // tail tests depend on that.
    packet.insert(packet.end(), msg.begin(), msg.end());
    packet.resize(68, 0);
    return to_hex(packet);
}

TEST(ChatLineRecord, BytesOnTheWire) {
    Settings settings{};
    std::strcpy(settings.facebook_text, "fb/%s");
    // The line holds a pointer to a member, not the text, so the same line picks up the longer
    // setting stored further down.
    const ChatLine with_setting{"a line", "/msg ^3>> ", &Settings::facebook_text};
    EXPECT_EQ(wire_hex(make_chat_line(with_setting, settings)), mst_hex("/msg ^3>> fb/%s"))
        << "the setting follows the head as plain bytes";
    const ChatLine alone{"a line", "/msg hello", nullptr};
    EXPECT_EQ(wire_hex(make_chat_line(alone, settings)), mst_hex("/msg hello"));
    const std::string long_setting(80, 'x');
    std::strcpy(settings.facebook_text, long_setting.c_str());
    // The head takes 10 characters, which leaves 53 of the 80 before the closing zero byte.
    EXPECT_EQ(wire_hex(make_chat_line(with_setting, settings)), mst_hex("/msg ^3>> " + std::string(53, 'x')))
        << "cut after the 63rd character, the 64th byte zero";
}

TEST(ChatLineRecord, ARewrittenRecordKeepsTheTailOfALongerLineBeforeIt) {
    Settings settings{};
    IS_MST record = make_chat_line({"first", "/msg 0123456789", nullptr}, settings);
    rewrite_chat_line(record, {"second", "/msg ab", nullptr}, settings);
    // "/msg ab" and its zero byte overwrite the first 8 bytes, which leaves "3456789" of the old
    // line. The length 15 is given because a plain literal would end at the zero, and the literal
    // is split so that the digits do not join the octal escape.
    EXPECT_EQ(wire_hex(record), mst_hex(std::string("/msg ab\0" "3456789", 15)));
}

// The greeting sends its six lines in one record that is never cleared
// between them: each line's zero byte is followed by what the longer lines
// before it left.
TEST(GreetingRecord, EachLineCarriesTheTailOfTheLongerLinesBeforeIt) {
    Settings settings{};
    std::strcpy(settings.facebook_text, "fb");
    std::strcpy(settings.web_text, "w");
    RecordingSink sink;
    send_greeting(sink, settings);
    const auto lines = sink.take();
    ASSERT_EQ(lines.size(), 6u);
    const std::string second = "/msg ^1>> ^7Vistrelle by ^3Orvandel Tovek ^7 is activated";  // 57, the longest
    const std::string third = "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0";   // 55
    const std::string fourth = "/msg ^1>> ^7Our facebook is: ^7fb";                         // 33
    const std::string after_third = third + '\0' + second.substr(56);
    EXPECT_EQ(to_hex(lines[2]), mst_hex(after_third)) << "line 3 ends in the 57th character of line 2";
    EXPECT_EQ(to_hex(lines[3]), mst_hex(fourth + '\0' + after_third.substr(34)))
        << "line 4 carries the tails of lines 3 and 2";
}

TEST(Layouts, VersionReplyFieldsSitWhereTheSimulatorPutsThem) {
    Bytes ver = sim_packets::ver("0.7F", 0x0109);
    IS_VER v;
    // Equal sizes make the copy below fill the struct exactly, with no byte missing or left over.
    ASSERT_EQ(ver.size(), sizeof v);
    std::memcpy(&v, ver.data(), sizeof v);
    EXPECT_EQ(std::string(v.Version), "0.7F");
    // The two bytes of 0x0109 differ, so a swapped byte order would read as 0x0901 and fail.
    EXPECT_EQ(v.InSimVer, 0x0109);
}

}  // namespace
