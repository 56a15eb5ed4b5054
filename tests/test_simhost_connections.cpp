// The stand-in as the simulator keeps its connections and their chat: lines
// typed with the add-on's prefix reach the add-on alone, the version reply
// says the version asked for, admins join, connections leave or were there
// before the add-on, the add-on asks for all of them, sends a message to
// one of them, and a simulator that counts Size in units of 4. Every wire
// byte here is written by hand from the packet layouts; the clock is handed
// in, so nothing waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "link_reader.h"
#include "options.h"
#include "packet_checks.h"
#include "screen_expectation.h"
#include "sim_peer.h"
#include "stand_in.h"
#include "svg_picture.h"
#include "terminal_view.h"

namespace {

// The test writes only the bytes that matter and the rest up to `size` become zero. A size below
// the length of the hex would cut the packet instead, so `size` has to cover all that is written.
Bytes padded(const std::string& hex, std::size_t size) {
    Bytes bytes = from_hex(hex);
    bytes.resize(size, 0);
    return bytes;
}

// IS_ISI: 0 Size 44  1 Type 1  2 ReqI 1  4 UDPPort 0  6 Flags 32  8 InSimVer
// 9 Prefix  10 Interval 1000  12 Admin  28 IName.
Bytes identification(std::uint8_t insim_ver = 0, std::uint8_t prefix = 0x21) {
    // The twelve bytes written end with Interval, E8 03, which is 1000 with the low byte first;
    // the 32 bytes of Admin and IName behind them are zeros from the padding.
    Bytes isi = padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44);
    isi[8] = insim_ver;
    isi[9] = prefix;
    return isi;
}

// The characters of a terminal frame without its escape sequences (each
// character of a text row carries its own colour).
std::string visible(const std::string& frame) {
    // An escape byte starts the inner loop, which stops on the first letter, and the outer ++i
    // then steps over that letter. For ESC [ 3 1 m A it stops on the m and goes on with A. This
    // holds for sequences that end in a letter; one cut off by the end of the frame is stopped by
    // the size test.
    std::string text;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] != '\x1b') {
            text += frame[i];
            continue;
        }
        while (i < frame.size() && !((frame[i] >= 'A' && frame[i] <= 'Z') || (frame[i] >= 'a' && frame[i] <= 'z')))
            ++i;
    }
    return text;
}

struct Harness {
    explicit Harness(StandInOptions options = {})
        : stand_in(options, [this](const Bytes& p) {
              sent.push_back(p);
              return true;
          }) {
        stand_in.on_event = [this](const std::string& line) { events.push_back(line); };
    }
    // Copies the texts out of the pointers the screen model hands back, so a test can compare
    // whole lists by value. Colour codes stay in the text, as in "^3ok".
    std::vector<std::string> chat_of(std::uint8_t ucid) const {
        std::vector<std::string> lines;
        for (const ChatLine* line : stand_in.screen().chat_of(ucid)) lines.push_back(line->text);
        return lines;
    }
    std::vector<Bytes> sent;
    std::vector<std::string> events;
    StandIn stand_in;
};

// --- Lines typed with the prefix ------------------------------------------

struct PrefixCase {
    const char* why;
    std::uint8_t prefix;  // IS_ISI byte 9; 0 none
    const char* typed;
    // One answer serves all three connections, as a typed line shows either on every screen or on
    // none.
    bool shown;
};

// Each case gets a fresh harness, since the prefix comes from the identification and chat lines
// would pile up. The same typed line is then looked for in the screen model, in the drawn picture
// and in the log, so a line hidden in one place and left in another is caught.
TEST(PrefixedLines, ReachTheAddOnAloneAndNoScreen) {
    const PrefixCase cases[] = {
        {"a command with the prefix the add-on registered", '!', "!luz", false},
        {"an ordinary line", '!', "hello", true},
        {"the prefix further on is no prefix", '!', "hi !luz", true},
        {"no prefix registered: every line shows", 0, "!luz", true},
        {"another prefix registered", '?', "?x", false},
        {"another prefix: ! is an ordinary character", '?', "!luz", true},
    };
    for (const auto& c : cases) {
        Harness h;
        h.stand_in.connected(0);
        h.stand_in.receive(identification(0, c.prefix), 1);
        ASSERT_FALSE(h.stand_in.join("Mara", 2).has_value());
        ASSERT_FALSE(h.stand_in.join("Ana", 3).has_value());
        // Drops the version reply and the two IS_NCN, so the count below is that of the chat line
        // alone.
        h.sent.clear();
        ASSERT_FALSE(h.stand_in.say("Mara", c.typed, 4).has_value()) << c.why;
        ASSERT_EQ(h.sent.size(), 1u) << c.why << ": the add-on has the line either way";
        // UCID 0 is the host, Mara is 1 and Ana is 2 by the order in which they joined.
        for (std::uint8_t ucid : {0, 1, 2}) {
            // The cast matters for the message only: a std::uint8_t would be printed as a
            // character, not as a number.
            EXPECT_EQ(h.chat_of(ucid).size(), c.shown ? 1u : 0u) << c.why << ", connection " << int(ucid);
            const std::string svg = svg_picture(h.stand_in.screen(), ucid, "");
            // Comparing the search with `shown` tests both ways at once: the picture must have a
            // chat line when one is due and none when it is not.
            EXPECT_EQ(svg.find("class=\"chat-line\"") != std::string::npos, c.shown) << c.why << "\n" << svg;
        }
        // Only the start of the log line is looked for, as its ending differs between a line that
        // shows and one for the add-on alone.
        EXPECT_NE(h.events.back().find(std::string("Mara says \"") + c.typed + "\""), std::string::npos)
            << c.why << ": the log keeps it: " << h.events.back();
    }
}

// The bytes are the same as ever: from UCID 1, UserType 2, TextStart 9,
// Msg "Mara : ^L!luz".
TEST(PrefixedLines, KeepTheirBytesAndShowInTheLogAlone) {
    // Follows one prefixed line through the wire, the log, the screen model and the terminal, then
    // types an ordinary line as the counterpart.
    Harness h;
    h.stand_in.connected(0);
    h.stand_in.receive(identification(), 1);
    ASSERT_FALSE(h.stand_in.join("Mara", 2).has_value());
    h.sent.clear();
    ASSERT_FALSE(h.stand_in.say("Mara", "!luz", 3).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    // Size 18 hex is 24: a head of 8 bytes, 13 characters, the zero byte, and two more zeros to
    // reach a multiple of 4. TextStart 9 skips "Mara : " (7) and "^L" (2), so it points at the
    // prefix itself. Both sides pass through to_hex, so the spacing and capitals of the
    // hand-written hex don't matter.
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("18 0B 00 00 01 00 02 09 4D 61 72 61 20 3A 20 5E 4C 21 6C 75 7A 00 00 00")));
    EXPECT_EQ(h.events.back(),
              "Mara says \"!luz\", to the add-on alone: a line with its prefix ! shows on no screen");
    EXPECT_TRUE(h.stand_in.screen().chat().empty());

    StatusLine status;
    status.listening = false;
    // The escape sequences have to go first. With a colour in front of each character "!luz" would
    // never be found in the raw frame, and this test would pass even with the line on show.
    EXPECT_EQ(visible(render_frame(h.stand_in, status, {100, 40})).find("!luz"), std::string::npos)
        << "not in the terminal's chat rows";
    // Without this second line the missing "!luz" would prove little: it shows that the same frame
    // does draw chat. The terminal writes "Mara: hello", without the space and the ^L of the wire
    // form.
    ASSERT_FALSE(h.stand_in.say("Mara", "hello", 4).has_value());
    EXPECT_NE(visible(render_frame(h.stand_in, status, {100, 40})).find("Mara: hello"), std::string::npos)
        << "an ordinary line is";
}

// --- The version reply ----------------------------------------------------

struct VersionCase {
    const char* why;
    std::uint8_t asked;  // IS_ISI InSimVer
    Framing framing;
    // Size 14 hex counts the 20 bytes of the reply, and in units of 4 the same 20 bytes count as
    // 05. InSimVer takes two bytes with the low one first, so 0A 00 is 10.
    const char* reply;   // the whole IS_VER: Version "0.7F" at 4, "S3" at 12, InSimVer at 18
};

// In bytes the reply repeats the version asked for, with two exceptions: 0 becomes 6, and anything
// above 10 becomes 10. In units of 4 it is 10 whatever was asked. The whole packet is compared, so
// a change in any other field fails here too.
TEST(VersionReply, SaysTheVersionAskedForUpToTheNewest) {
    const VersionCase cases[] = {
        {"InSimVer 0 asks for 6", 0, Framing::bytes, "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 06 00"},
        {"8, to light the track's lights", 8, Framing::bytes,
         "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 08 00"},
        {"7 as asked", 7, Framing::bytes, "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 07 00"},
        {"10, the newest", 10, Framing::bytes, "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00"},
        {"11 is more than the stand-in knows", 11, Framing::bytes,
         "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00"},
        {"255 likewise", 255, Framing::bytes, "14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00"},
        {"in units of 4: 10 whatever was asked, Size 5", 0, Framing::words,
         "05 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00"},
        {"in units of 4, 8 asked", 8, Framing::words, "05 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00"},
    };
    for (const auto& c : cases) {
        // The framing belongs to the options, which the harness takes when it is built, so it is
        // set first.
        StandInOptions options;
        options.framing = c.framing;
        Harness h(options);
        h.stand_in.connected(0);
        // The identification keeps its Size of 44 in bytes here even for a link in units of 4; the
        // reply alone shows which units the link uses.
        h.stand_in.receive(identification(c.asked), 1);
        ASSERT_EQ(h.sent.size(), 1u) << c.why;
        EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex(c.reply))) << c.why;
        // Below 9 no warning is allowed, while from 9 on the test accepts one or none. The text
        // after << is evaluated only on failure, which needs a warning to exist, so the index [0]
        // never meets an empty list.
        EXPECT_TRUE(h.stand_in.warnings().empty() || c.asked >= 9) << c.why << ": " << h.stand_in.warnings()[0];
    }
}

// A set version wins over the identification, which asks with 0 here and would otherwise get 6.
TEST(VersionReply, AFixedVersionIsAnsweredWhateverWasAsked) {
    StandInOptions options;
    options.insim_version = 9;  // --insim-version 9
    Harness h(options);
    h.stand_in.connected(0);
    h.stand_in.receive(identification(0), 1);
    ASSERT_EQ(h.sent.size(), 1u);
    // The low byte of InSimVer; the line after it checks the high byte, so 9 can't land in the
    // wrong half.
    EXPECT_EQ(h.sent[0][18], 9);
    EXPECT_EQ(h.sent[0][19], 0);
    // An empty option is different from 0: it means that no version was set, and the reply goes by
    // what was asked.
    EXPECT_FALSE(parse_options({}, false).config.stand_in.insim_version.has_value())
        << "by default the reply follows the identification";
    EXPECT_EQ(parse_options({"--insim-version", "9"}, false).config.stand_in.insim_version,
              std::optional<std::uint16_t>(9));
}

// --- Connections: admins, leaving, those already there --------------------

// IS_NCN, 56 bytes: 0 Size 56  1 Type 18  2 ReqI  3 UCID  4 UName[24]
// 28 PName[24]  52 Admin  53 Total  54 Flags  55 Sp3. Total is left 0, as
// the stand-in has always sent it.
const char* const MARA_ADMIN_NCN =
    "38 12 00 01"
    " 4D 61 72 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    " 4D 61 72 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    " 01 00 00 00";

// No identification is sent in this test, so the IS_NCN is the first packet and not the second.
// The last part checks that the typed command carries the same wish: `on` is true with the word
// admin and false without it.
TEST(Connections, AnAdminJoins) {
    Harness h;
    h.stand_in.connected(0);
    // The commands return nothing when they are done and a text when they refuse, hence the tests
    // for an empty optional throughout.
    ASSERT_FALSE(h.stand_in.join("Mara", 10, true).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    // UName and PName both hold the name, each padded to 24 bytes, and the 01 behind them is byte
    // 52, Admin.
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex(MARA_ADMIN_NCN)));
    EXPECT_EQ(h.events.back(), "Mara joins as connection 1, an admin");
    const ParsedLine parsed = parse_command("join Mara admin");
    ASSERT_TRUE(parsed.command.has_value()) << parsed.error;
    EXPECT_TRUE(parsed.command->on) << "admin";
    EXPECT_FALSE(parse_command("join Mara").command->on) << "a player";
}

// IS_CNL, 8 bytes: 0 Size 8  1 Type 19  2 ReqI 0  3 UCID  4 Reason (0: left)
// 5 Total  6 Sp2  7 Sp3.
TEST(Connections, LeavingSendsTheLeaveAndTakesTheScreenAway) {
    // Luis joins first so that someone remains to take over the view. Mara is given a button and
    // is the one viewed, so her leaving has both a screen and a view to clear up.
    Harness h;
    h.stand_in.connected(0);
    ASSERT_FALSE(h.stand_in.join("Luis", 10).has_value());
    ASSERT_FALSE(h.stand_in.join("Mara", 20).has_value());
    // UCID FF puts the button, ClickID 32 hex or 50, on every screen, so connection 2 has one
    // before it leaves.
    h.stand_in.receive(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00"), 30);
    ASSERT_FALSE(h.stand_in.view("Mara", 40).has_value());
    h.sent.clear();

    ASSERT_FALSE(h.stand_in.leave("Mara", 50).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    // Byte 3 is Mara's connection number, 2, and the Reason behind it is 0 for an ordinary leave.
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("08 13 00 02 00 00 00 00")));
    EXPECT_EQ(h.events.back(), "Mara leaves: connection 2 is gone (IS_CNL)");
    EXPECT_EQ(h.stand_in.player_names(), std::vector<std::string>{"Luis"});
    EXPECT_EQ(h.stand_in.viewed_name(), "Luis") << "the view goes back to the first who joined";
    EXPECT_FALSE(h.stand_in.connection_of("Mara").has_value());
    // Addressed to connection 2 by number, with a new ClickID (33 hex, 51). Neither the old button
    // nor this one may turn up, so a packet that comes late can't bring a closed screen back.
    h.stand_in.receive(from_hex("10 2D 01 02 33 00 10 00 85 00 0B 07 5E 31 20 00"), 60);
    EXPECT_TRUE(h.stand_in.screen().buttons(2).empty()) << "a button for a connection gone shows nowhere";

    EXPECT_EQ(h.stand_in.leave("Mara", 70), "no player Mara (join first)");
    ASSERT_FALSE(h.stand_in.join("Mara", 80).has_value());
    // Luis had 1 and Mara 2, so she returns as 3 although 2 is free. Without this the add-on could
    // take the newcomer for the connection that left.
    EXPECT_EQ(h.sent.back()[3], 3) << "a connection number is not given out twice";
    // The link is muted only at the end, because every command above needs to send; the refusal
    // comes back as the command's result.
    h.stand_in.set_muted(true, 90);
    EXPECT_EQ(h.stand_in.leave("Mara", 90), "muted: nothing is sent (unmute first)");
}

// Ana was there before the add-on came: no IS_NCN for her, until the add-on
// asks for every connection with TINY_NCN (IS_TINY 04 03 ReqI 0D). Then the
// simulator lists them all, its own connection (UCID 0, an admin, the
// player name "host") first, each with the request's ReqI.
TEST(Connections, EveryConnectionIsListedWhenTheAddOnAsks) {
    // Three kinds of connection meet here: the host, which nobody joined, Ana, who was there
    // before, and Mara, who joined as an admin.
    Harness h;
    h.stand_in.connected(0);
    // Ana takes connection number 1 although nothing is sent, which is why Mara's answer below
    // carries 2.
    ASSERT_FALSE(h.stand_in.present("Ana", 1).has_value());
    EXPECT_TRUE(h.sent.empty()) << "no IS_NCN for a connection already there";
    EXPECT_EQ(h.events.back(),
              "Ana is on the server as connection 1 (no IS_NCN until the add-on asks for the connections)");
    ASSERT_FALSE(h.stand_in.join("Mara", 2, true).has_value());
    // Mara's own IS_NCN from joining goes, so the packets that follow are answers only.
    h.sent.clear();

    // ReqI 7 is the third byte here and the third byte of each answer; that is how the add-on can
    // tell answers from the IS_NCN of a join, which carries 0.
    h.stand_in.receive(from_hex("04 03 07 0D"), 3);
    // The host's entry has 24 zero bytes for UName and only its player name filled in. The Admin
    // byte is 01 for the host and for Mara, and 00 for Ana.
    const char* const answers[] = {
        "38 12 07 00"
        " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 68 6F 73 74 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 01 00 00 00",
        "38 12 07 01"
        " 41 6E 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 41 6E 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 00 00 00 00",
        "38 12 07 02"
        " 4D 61 72 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 4D 61 72 61 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 01 00 00 00",
    };
    // An ASSERT and not an EXPECT, since the loop below indexes all three packets.
    ASSERT_EQ(h.sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(to_hex(h.sent[i]), to_hex(from_hex(answers[i]))) << "answer " << i;
    EXPECT_EQ(h.events.back(), "the add-on asks for every connection (TINY_NCN, ReqI 7): 3 IS_NCN sent, the host's first");
    EXPECT_TRUE(h.stand_in.warnings().empty());

    // ReqI 0 asks for nothing: the simulator answers only a non-zero one.
    h.sent.clear();
    // The check above found no warnings so far, so the single one counted below comes from this
    // request.
    h.stand_in.receive(from_hex("04 03 00 0D"), 4);
    EXPECT_TRUE(h.sent.empty());
    ASSERT_EQ(h.stand_in.warnings().size(), 1u);
    EXPECT_EQ(h.stand_in.warnings()[0], "IS_TINY TINY_NCN with ReqI 0 asks for nothing: the simulator answers a "
                                        "non-zero ReqI alone: 04 03 00 0d");

    // Muted, the link is dark: the request goes unanswered, and the log says so.
    h.stand_in.set_muted(true, 5);
    h.stand_in.receive(from_hex("04 03 08 0D"), 6);
    EXPECT_TRUE(h.sent.empty());
    EXPECT_EQ(h.events.back(), "the add-on asks for every connection (TINY_NCN, ReqI 8): muted, no answer");
}

// --- Messages to one connection (IS_MTC) ----------------------------------

// IS_MTC: 0 Size  1 Type 14  2 ReqI 0  3 Sound  4 UCID  5 PLID  6 Sp2  7 Sp3
// 8 Text with its zero byte, zero bytes up to a multiple of 4.
struct MessageCase {
    const char* why;
    const char* packet;
    // Listed in the order of the connection numbers 0, 1 and 2. The texts keep their colour codes,
    // whereas the event line has them removed: "^3ok" in Ana's chat is logged as "ok".
    std::vector<std::string> host, mara, ana;  // each connection's chat after it
    const char* event;
};

// Each case compares all three chats, so a message that also leaks to a wrong connection fails.
// The two that reach nobody still have to leave an event behind, and none may cause a warning.
TEST(MessagesToOneConnection, ShowInThatChatAlone) {
    const MessageCase cases[] = {
        {"to Mara (UCID 1)", "0C 0E 00 00 01 00 00 00 68 69 00 00", {}, {"hi"}, {}, "message to Mara alone: \"hi\""},
        {"to Ana (UCID 2), with a sound", "10 0E 00 01 02 00 00 00 5E 33 6F 6B 00 00 00 00", {}, {}, {"^3ok"},
         "message to Ana alone: \"ok\""},
        {"to everybody (UCID 255)", "0C 0E 00 00 FF 00 00 00 61 6C 6C 00", {"all"}, {"all"}, {"all"},
         "message to everybody: \"all\""},
        {"to the host (UCID 0)", "0C 0E 00 00 00 00 00 00 68 6F 00 00", {"ho"}, {}, {}, "message to the host alone: \"ho\""},
        {"to a connection that is not there", "0C 0E 00 00 09 00 00 00 6E 6F 00 00", {}, {}, {},
         "message to connection 9: nobody there, shown nowhere: \"no\""},
        {"to a player by PLID: not routed so here", "0C 0E 00 00 00 03 00 00 6E 6F 00 00", {}, {}, {},
         "message to player 3: not routed by PLID here, shown nowhere: \"no\""},
    };
    for (const auto& c : cases) {
        Harness h;
        h.stand_in.connected(0);
        // Mara has to join before Ana, since the packets name them by the numbers 1 and 2.
        h.stand_in.join("Mara", 1);
        h.stand_in.join("Ana", 2);
        // Trimmed to its Size, as the framer hands it on.
        Bytes packet = from_hex(c.packet);
        // Size counts bytes here, so the first byte is the packet's length. Hex longer than that
        // would be cut, and shorter hex filled with zeros.
        packet.resize(packet[0]);
        h.stand_in.receive(packet, 3);
        EXPECT_EQ(h.chat_of(0), c.host) << c.why;
        EXPECT_EQ(h.chat_of(1), c.mara) << c.why;
        EXPECT_EQ(h.chat_of(2), c.ana) << c.why;
        EXPECT_EQ(h.events.back(), c.event) << c.why;
        EXPECT_TRUE(h.stand_in.warnings().empty()) << c.why << ": " << h.stand_in.warnings()[0];
    }
}

TEST(MessagesToOneConnection, TheOtherPlayersPictureLacksIt) {
    // Checks the two drawn views, the picture and the terminal, where the test above looked at the
    // model only.
    Harness h;
    h.stand_in.connected(0);
    h.stand_in.join("Mara", 1);
    h.stand_in.join("Ana", 2);
    // "only Ana" is 8 characters; with the zero byte that makes 9, padded to 12, and with the head
    // of 8 the Size is 20, 14 hex.
    h.stand_in.receive(from_hex("14 0E 00 00 02 00 00 00 6F 6E 6C 79 20 41 6E 61 00 00 00 00"), 3);
    EXPECT_NE(svg_picture(h.stand_in.screen(), 2, "").find("only Ana"), std::string::npos);
    EXPECT_EQ(svg_picture(h.stand_in.screen(), 1, "").find("only Ana"), std::string::npos);
    StatusLine status;
    status.listening = false;
    // Nobody has chosen a view yet, so it is still on Mara, the first who joined.
    EXPECT_EQ(visible(render_frame(h.stand_in, status, {100, 40})).find("only Ana"), std::string::npos)
        << "Mara's is shown";
    // Nothing else changes between the two frames, so the line can appear only because the
    // terminal draws the chat of the viewed connection.
    h.stand_in.view("Ana", 4);
    EXPECT_NE(visible(render_frame(h.stand_in, status, {100, 40})).find("only Ana"), std::string::npos)
        << "Ana's is shown";
}

struct MessageCheckCase {
    const char* why;
    Bytes packet;
    // In the order the checks report them; an empty list means that the packet passes.
    std::vector<std::string> problems;
};

TEST(MessagesToOneConnection, Checks) {
    Bytes longest = padded("88 0E 00 00 01 00 00 00", 136);  // 127 characters and the zero byte
    // Fills bytes 8 to 134, which is 127 characters, and leaves byte 135, the last of the 136, as
    // the zero byte.
    for (std::size_t i = 8; i < 135; ++i) longest[i] = 0x61;
    Bytes no_room = longest;  // 128 characters fill Text: no zero byte
    no_room[135] = 0x61;
    // Only one character is written and the rest is zeros, so the text does end in a zero byte and
    // the Size of 140 is the only problem left.
    Bytes too_long = padded("8C 0E 00 00 01 00 00 00 61", 140);
    const MessageCheckCase cases[] = {
        {"two characters, the zero byte and one of padding", from_hex("0C 0E 00 00 01 00 00 00 68 69 00 00"), {}},
        {"three characters and the zero byte", from_hex("0C 0E 00 00 FF 00 00 00 61 62 63 00"), {}},
        {"127 characters: the longest text", longest, {}},
        {"a Size that is no multiple of 4", from_hex("0D 0E 00 00 01 00 00 00 68 69 21 21 00"),
         {"Size 13 is not a multiple of 4"}},
        {"four characters and no zero byte", from_hex("0C 0E 00 00 01 00 00 00 61 62 63 64"),
         {"IS_MTC whose Text has no zero byte"}},
        {"128 characters leave no room for the zero byte", no_room, {"IS_MTC whose Text has no zero byte"}},
        {"the header alone", from_hex("08 0E 00 00 01 00 00 00"),
         {"Size 8 does not fit IS_MTC (12 to 136)", "IS_MTC whose Text has no zero byte"}},
        {"past the 128 bytes of Text", too_long, {"Size 140 does not fit IS_MTC (12 to 136)"}},
    };
    // The order of the problems counts as well: for the header alone the Size is reported before
    // the missing zero byte.
    for (const auto& c : cases) EXPECT_EQ(packet_problems(c.packet), c.problems) << c.why;
    Harness h;
    h.stand_in.connected(0);
    h.stand_in.receive(from_hex("0C 0E 00 00 01 00 00 00 61 62 63 64"), 1);
    ASSERT_EQ(h.stand_in.warnings().size(), 1u);
    // A warning is the problem followed by the whole packet in lower-case hex.
    EXPECT_EQ(h.stand_in.warnings()[0], "IS_MTC whose Text has no zero byte: 0c 0e 00 00 01 00 00 00 61 62 63 64");
}

// --- Size in units of 4 ----------------------------------------------------

std::vector<Bytes> read_all(LinkReader& reader, const Bytes& stream, const std::vector<std::size_t>& pieces) {
    // Feeds one piece at a time and takes out all packets that are complete before the next piece
    // comes. One piece may finish no packet or several. The pieces must not add up to more than
    // the stream, or the pointer runs past its end; the caller checks that first.
    std::vector<Bytes> packets;
    std::size_t at = 0;
    for (std::size_t piece : pieces) {
        reader.feed(stream.data() + at, piece);
        at += piece;
        while (auto packet = reader.next()) packets.push_back(*packet);
    }
    return packets;
}

struct FramingCase {
    const char* why;
    Framing framing;
    std::string stream;                 // hex, what the add-on sends
    std::vector<std::size_t> pieces;    // how it arrives
    std::vector<std::size_t> lengths;   // the packets read, in bytes
};

// Only the first packet of a link may count its Size in bytes when the link is in units of 4. Read
// in units of 4, the identification's 2C would mean 176 bytes and the reader would wait for more,
// so these cases cut the stream around that first packet.
TEST(SizeInUnitsOf4, TheLinkIsReadInPieces) {
    const std::string isi_in_bytes = to_hex(identification(8));
    Bytes isi_in_units = identification(8);
    // 0B is 11, and 11 units of 4 are the same 44 bytes.
    isi_in_units[0] = 0x0B;
    // IS_MST of 68 bytes, "/msg hi": Size 17 in units of 4.
    const std::string mst_in_units = to_hex(padded("11 0D 00 00 2F 6D 73 67 20 68 69", 68));
    // In the first case 3 and 40 leave the identification one byte short. The next 2 finish it and
    // bring the first byte of the keep-alive, and 3 more finish that. Then 30, 20, 10 and 8 make
    // the 68 bytes of the chat line, and 16 the button. In the last case the second piece
    // completes one packet and carries another whole.
    const FramingCase cases[] = {
        {"the identification in bytes, then a keep-alive answer, a chat line and a button in units of 4",
         Framing::words,
         isi_in_bytes + " 01 03 00 00 " + mst_in_units + " 04 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00",
         {3, 40, 2, 3, 30, 20, 10, 8, 16},
         {44, 4, 68, 16}},
        {"an identification already in units of 4, byte by byte at first", Framing::words,
         to_hex(isi_in_units) + " 01 03 00 00", {1, 1, 1, 41, 4}, {44, 4}},
        {"a link in bytes reads Size as bytes", Framing::bytes, isi_in_bytes + " 04 03 00 00", {10, 38}, {44, 4}},
    };
    for (const auto& c : cases) {
        LinkReader reader(c.framing);
        reader.start();
        const Bytes stream = from_hex(c.stream);
        std::size_t total = 0;
        for (std::size_t piece : c.pieces) total += piece;
        // Stops the test before read_all could read beyond the stream because of a miscounted
        // piece.
        ASSERT_EQ(total, stream.size()) << c.why;
        std::vector<std::size_t> lengths;
        for (const Bytes& packet : read_all(reader, stream, c.pieces)) lengths.push_back(packet.size());
        EXPECT_EQ(lengths, c.lengths) << c.why;
        EXPECT_FALSE(reader.unframeable()) << c.why;
    }

    // A new link waits for its identification again.
    LinkReader reader(Framing::words);
    reader.start();
    // The bytes are gone once this statement ends, while next() runs after it, so the test relies
    // on the reader keeping its own copy.
    reader.feed(from_hex(isi_in_bytes).data(), 44);
    ASSERT_TRUE(reader.next().has_value());
    // Without this restart the second identification would be read in units of 4 as 176 bytes, and
    // next() would have nothing to give.
    reader.start();
    reader.feed(from_hex(isi_in_bytes).data(), 44);
    const auto again = reader.next();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), 44u);
    // A packet of length 0 would never move the reader forward, so it has to report the link as
    // unreadable and not loop or wait.
    reader.feed(from_hex("00 03 00 00").data(), 4);
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_TRUE(reader.unframeable()) << "a Size of 0 cannot be framed in units of 4 either";
}

// Every packet the stand-in sends has its Size byte divided by 4.
TEST(SizeInUnitsOf4, EveryPacketSentCountsInUnitsOf4) {
    StandInOptions options;
    options.framing = Framing::words;
    Harness h(options);
    h.stand_in.connected(0);
    h.stand_in.receive(identification(), 1);
    ASSERT_FALSE(h.stand_in.join("Mara", 2).has_value());
    ASSERT_FALSE(h.stand_in.say("Mara", "hi", 3).has_value());
    h.stand_in.send_keepalive(4);
    ASSERT_FALSE(h.stand_in.shift_i("Mara", 5).has_value());
    ASSERT_FALSE(h.stand_in.leave("Mara", 6).has_value());
    ASSERT_EQ(h.sent.size(), 6u);
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("05 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 0A 00")));
    // 0E is 14, and 14 times 4 is 56; the byte shrinks but the packet keeps its length.
    EXPECT_EQ(h.sent[1][0], 0x0E) << "IS_NCN, 56 bytes";
    EXPECT_EQ(h.sent[1].size(), 56u);
    // The head of 8, the 11 characters of "Mara : ^Lhi" and the zero byte make 20 bytes, so 05.
    // UserType is 1 here, against 2 for a line with the prefix.
    EXPECT_EQ(to_hex(h.sent[2]), to_hex(from_hex("05 0B 00 00 01 00 01 09 4D 61 72 61 20 3A 20 5E 4C 68 69 00")));
    EXPECT_EQ(to_hex(h.sent[3]), "01 03 00 00");
    EXPECT_EQ(to_hex(h.sent[4]), to_hex(from_hex("02 2A 00 03 01 00 00 00")));
    EXPECT_EQ(to_hex(h.sent[5]), to_hex(from_hex("02 13 00 01 00 00 00 00")));
    EXPECT_EQ(parse_options({"--size-units", "4"}, false).config.stand_in.framing, Framing::words);
    EXPECT_EQ(parse_options({}, false).config.stand_in.framing, Framing::bytes);
    // Only 1 and 4 are taken; any other number is an error and does not fall back to bytes.
    EXPECT_EQ(parse_options({"--size-units", "2"}, false).error, "--size-units wants 1 or 4");
}

struct UnitsCheckCase {
    const char* why;
    Bytes packet;  // as framed: its length is what its Size byte counts
    std::vector<std::string> problems;
};

TEST(SizeInUnitsOf4, TheChecksReadSizeInUnitsOf4) {
    // The button too long says 5 units, 20 bytes, but its 12 bytes of head and 4 of text need 16.
    // The deletion says 12 where IS_BFN has 8. Both messages give the units and the bytes, so the
    // number in the packet can be found again.
    const UnitsCheckCase cases[] = {
        {"the identification counted in bytes, asking for 9", padded("2C 01 01 00 00 00 20 00 09 21 E8 03", 44), {}},
        {"the identification counted in units of 4", padded("0B 01 01 00 00 00 20 00 00 21 E8 03", 44), {}},
        {"a keep-alive answer", from_hex("01 03 00 00"), {}},
        {"a chat line", padded("11 0D 00 00 2F 6D 73 67 20 68 69", 68), {}},
        {"a button", from_hex("04 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00"), {}},
        {"a message to one connection", from_hex("03 0E 00 00 01 00 00 00 68 69 00 00"), {}},
        {"a button one unit too long", from_hex("05 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00 00 00 00 00"),
         {"Size 5 (20 bytes) does not fit IS_BTN with its text (16)"}},
        {"a deletion of 12 bytes", from_hex("03 2A 01 00 FF 0A 00 00 00 00 00 00"),
         {"Size 3 (12 bytes) does not fit IS_BFN (8)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(packet_problems(c.packet, 8, Framing::words), c.problems) << c.why;
}

// --- Expectations on a screen ---------------------------------------------

struct ScreenExpectCase {
    const char* line;            // after "expect "
    // A null pointer, not an empty text, means that the screen is as expected.
    const char* mismatch;        // nullptr: met
};

TEST(ScreenExpectations, ChatAndButtons) {
    ScreenModel screen;
    screen.add_screen(1);
    screen.add_screen(2);
    screen.add_chat("^7Mara^8: hello everybody");
    screen.add_chat("^1>> ^7Only for you", 1);
    // UCID 01 puts the button on Mara's screen only, and its ClickID 32 hex is the 50 the commands
    // write.
    screen.apply(from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 31 20 00"));
    // The text may be any part of a line, and it is compared with the line as read, without colour
    // codes: "Only" is found, while "^7Only" is not, although the line was added with that very
    // code.
    const ScreenExpectCase cases[] = {
        {"chat Mara shows hello every", nullptr},
        {"chat Mara shows >> Only for you", nullptr},
        {"chat Ana lacks Only for you", nullptr},
        {"chat Ana shows Only for you", "Ana's chat has no line with \"Only for you\""},
        {"chat Mara lacks Only", "Mara's chat shows \">> Only for you\""},
        {"chat Mara shows ^7Only", "Mara's chat has no line with \"^7Only\""},
        {"button Mara 50 shown", nullptr},
        {"button Ana 50 absent", nullptr},
        {"button Ana 50 shown", "Ana's screen has no button 50"},
        {"button Mara 50 absent", "Mara's screen shows button 50"},
    };
    for (const auto& c : cases) {
        const ParsedLine parsed = parse_command(std::string("expect ") + c.line);
        // Both are needed: a line may parse as a command and still hold no screen expectation, and
        // the next line dereferences it.
        ASSERT_TRUE(parsed.command && parsed.command->screen) << c.line << ": " << parsed.error;
        const ScreenExpectation& expected = *parsed.command->screen;
        EXPECT_EQ(expected.written, c.line);
        // An expectation holds a name while the screen model goes by number, so the caller has to
        // translate, as is done here by hand.
        const std::uint8_t ucid = expected.name == "Mara" ? 1 : 2;
        const auto mismatch = screen_mismatch(expected, screen, ucid);
        EXPECT_EQ(mismatch.has_value(), c.mismatch != nullptr) << c.line << ": " << mismatch.value_or("");
        // When only one of the two is there, the check above has already failed, and comparing
        // would read a null pointer or an empty optional.
        if (mismatch && c.mismatch) {
            EXPECT_EQ(*mismatch, c.mismatch) << c.line;
        }
    }
    // One space after "shows" is the separator and goes; of the two typed there the second stays,
    // which is why the text begins with a space.
    EXPECT_EQ(parse_command("expect chat Mara shows  two  spaces").command->screen->text, " two  spaces")
        << "the text keeps its own spacing";
}

}  // namespace
