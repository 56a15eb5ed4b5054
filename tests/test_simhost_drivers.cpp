// The stand-in's track: players who drive (IS_NPL, IS_PLL), their cars moving
// off and stopping on the session clock (IS_CSC), the add-on asking for every
// player on the track (TINY_NPL) and for the clock (TINY_GTH, SMALL_RTP) in
// both framings and both units, and the add-on's start light as a script
// times cars to it. Every wire byte is written by hand from the layouts:
//  IS_NPL   0 Size 76 (4C)  1 Type 21 (15)  2 ReqI  3 PLID  4 UCID  8 PName[24], the rest 0
//  IS_PLL   0 Size 4  1 Type 23 (17)  2 ReqI 0  3 PLID
//  IS_CSC   0 Size 20 (14)  1 Type 63 (3F)  3 PLID  5 CSCAction (1 start, 0 stop)  8 Time LE, the rest 0
//  IS_SMALL 0 Size 8  1 Type 4  2 ReqI  3 SubT (06 SMALL_RTP)  4 UVal LE
//  IS_TINY  0 Size 4  1 Type 3  2 ReqI  3 SubT (0E TINY_NPL, 08 TINY_GTH)
// In 4-byte units every Size byte is a quarter: 13, 01, 05, 02.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "light_watch.h"
#include "sim_peer.h"
#include "stand_in.h"
#include "terminal_view.h"

namespace {

// Hex in capitals, as the layouts above write it.
std::string hex_of(const Bytes& bytes) {
    // to_hex writes small letters, and spaces pass through toupper unchanged. The cast to unsigned
    // char is needed because toupper is undefined for negative values.
    std::string hex = to_hex(bytes);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// Zero bytes fill the packet up to `size`, which must not be less than the bytes written, or the
// end is cut off.
Bytes padded(const std::string& hex, std::size_t size) {
    Bytes bytes = from_hex(hex);
    bytes.resize(size, 0);
    return bytes;
}

// IS_ISI with InSimVer `insim_ver`, Size 44 (read either way).
Bytes identification(std::uint8_t insim_ver) {
    Bytes isi = padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44);
    isi[8] = insim_ver;
    return isi;
}

// A packet framed in 4-byte units as the add-on sends it there: the Size byte a quarter.
Bytes in_words(const std::string& hex) {
    // Sets the first byte from the real length, whatever the hex says there: 04 03 05 0E becomes
    // 01 03 05 0E. The division drops a remainder, so the packet's length has to be a multiple of
    // 4.
    Bytes bytes = from_hex(hex);
    bytes[0] = static_cast<std::uint8_t>(bytes.size() / 4);
    return bytes;
}

struct Track {
    // Connected and identified: the version reply is the first packet sent,
    // and `sent` is cleared after it.
    explicit Track(std::uint8_t insim_ver = 8, StandInOptions options = {})
        : stand_in(options, [this](const Bytes& p) {
              sent.push_back(hex_of(p));
              return true;
          }) {
        stand_in.on_event = [this](const std::string& line) { events.push_back(line); };
        stand_in.connected(0);
        Bytes isi = identification(insim_ver);
        if (options.framing == Framing::words) isi[0] = 11;
        stand_in.receive(isi, 0);
        sent.clear();
    }
    std::vector<std::string> sent;
    std::vector<std::string> events;
    StandIn stand_in;
};

std::string npl_hex(const std::string& head, const std::string& name_hex, std::size_t size = 76) {
    // The head is the first 8 bytes, so the name begins at byte 8, where PName is. It passes
    // through hex_of like the packets sent, so both sides are written alike.
    return hex_of(padded(head + " " + name_hex, size));
}

// --- Drivers ------------------------------------------------------------------

TEST(StandInTrack, DriveSendsANewPlayerWithItsConnectionAndName) {
    // Luis joins second but drives first. His connection is 2 and his PLID 1, and for Ana it is
    // the other way round, so a packet with the two numbers swapped can't pass.
    Track t;
    ASSERT_EQ(t.stand_in.join("Ana", 0), std::nullopt);
    ASSERT_EQ(t.stand_in.join("^1Luis", 0), std::nullopt);
    // Removes the version of each player that joining sent, so index 0 is the first IS_NPL.
    t.sent.clear();
    EXPECT_EQ(t.stand_in.drive("^1Luis", 10), std::nullopt);
    EXPECT_EQ(t.stand_in.drive("Ana", 20), std::nullopt);
    // Luis is connection 2 and the first on the track; his name keeps its colour.
    ASSERT_EQ(t.sent.size(), 2u);
    EXPECT_EQ(t.sent[0], npl_hex("4C 15 00 01 02 00 00 00", "5E 31 4C 75 69 73"));
    EXPECT_EQ(t.sent[1], npl_hex("4C 15 00 02 01 00 00 00", "41 6E 61"));
    EXPECT_EQ(t.events.back(), "Ana drives: player 2 on connection 1 (IS_NPL)");
    // Checked before the final count, so that both refusals, for a player already driving and for
    // a name that never joined, are covered by it.
    EXPECT_EQ(t.stand_in.drive("Ana", 30), "Ana is already on the track");
    EXPECT_EQ(t.stand_in.drive("Mara", 30), "no player Mara (join first)");
    EXPECT_EQ(t.sent.size(), 2u) << "a refused command sends nothing";
}

TEST(StandInTrack, ANameOf24BytesFillsPNameWithoutAZeroAndALongerOneIsCut) {
    Track t;
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24
    ASSERT_EQ(t.stand_in.join(full, 0), std::nullopt);
    ASSERT_EQ(t.stand_in.join(full + "YZ", 0), std::nullopt);
    t.sent.clear();
    ASSERT_EQ(t.stand_in.drive(full, 0), std::nullopt);
    ASSERT_EQ(t.stand_in.drive(full + "YZ", 0), std::nullopt);
    const std::string letters = "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56 57 58";
    EXPECT_EQ(t.sent[0], npl_hex("4C 15 00 01 01 00 00 00", letters));
    EXPECT_EQ(t.sent[1], npl_hex("4C 15 00 02 02 00 00 00", letters)) << "Y and Z do not fit";
    // PName runs from byte 8 to byte 31, so byte 32 is the first behind it. A closing zero or a
    // longer copy written without care for the field would show up around here.
    EXPECT_EQ(from_hex(t.sent[0])[32], 0) << "the plate after the name is left 0";
}

// Goes through the ways off the track: spectating, leaving while driving, and leaving as a
// spectator. Ana gets PLID 1, Luis 2, and Ana 3 when she drives again.
TEST(StandInTrack, SpectateAndLeaveTakeTheCarOffAndPlidsAreNeverGivenTwice) {
    Track t;
    t.stand_in.join("Ana", 0);
    t.stand_in.join("Luis", 0);
    t.stand_in.drive("Ana", 0);
    t.stand_in.drive("Luis", 0);
    t.sent.clear();
    EXPECT_EQ(t.stand_in.spectate("Ana", 0), std::nullopt);
    EXPECT_EQ(t.sent, std::vector<std::string>{"04 17 00 01"});
    EXPECT_EQ(t.events.back(), "Ana spectates: player 1 leaves the track (IS_PLL)");
    EXPECT_EQ(t.stand_in.spectate("Ana", 0), "Ana is not on the track (drive first)");
    EXPECT_EQ(t.stand_in.drive("Ana", 0), std::nullopt);
    // The connection is still 1, as she never left the server; only the player number is new.
    EXPECT_EQ(t.sent.back(), npl_hex("4C 15 00 03 01 00 00 00", "41 6E 61")) << "a new PLID, not 1 again";
    t.sent.clear();
    // A driver who leaves the server: the car goes first, then the connection.
    EXPECT_EQ(t.stand_in.leave("Luis", 0), std::nullopt);
    // The order counts: after the IS_CNL the add-on may have dropped the connection, and an IS_PLL
    // would then name a player without an owner.
    EXPECT_EQ(t.sent, (std::vector<std::string>{"04 17 00 02", "08 13 00 02 00 00 00 00"}));
    t.sent.clear();
    EXPECT_EQ(t.stand_in.leave("Ana", 0), std::nullopt);
    // PLID 3 on connection 1: the car taken off is the one she drives now, not her first.
    EXPECT_EQ(t.sent, (std::vector<std::string>{"04 17 00 03", "08 13 00 01 00 00 00 00"}));
    t.sent.clear();
    t.stand_in.join("Mara", 0);
    t.sent.clear();
    EXPECT_EQ(t.stand_in.leave("Mara", 0), std::nullopt);
    // Mara is the third to join and never drove, so no IS_PLL comes before her leave.
    EXPECT_EQ(t.sent, std::vector<std::string>{"08 13 00 03 00 00 00 00"}) << "a spectator's connection alone";
}

// --- Cars moving off and stopping --------------------------------------------

struct CourseCase {
    const char* why;
    std::uint8_t insim_ver;  // asked for in the identification
    Framing framing;
    // Empty lets the reply follow the identification; a number replaces it, and with it the unit
    // of the times.
    std::optional<std::uint16_t> answered;  // --insim-version
    const char* start;  // go Ana at 23.317 s
    const char* stop;   // halt Ana at 30.009 s
};

// The version in the reply decides the unit, not the one asked for: the third case asks for 8, is
// answered with 10, and gets milliseconds.
TEST(StandInTrack, GoAndHaltSendTheCarsStartAndStopAtTheSessionClock) {
    // In hundredths 23317 ms is cut to 2331, not rounded to 2332; that is 091B hex, sent as 1B 09.
    // Likewise 30009 becomes 3000, 0BB8. In milliseconds 23317 is 5B15 and 30009 is 7539. Byte 5
    // is 1 for the start and 0 for the stop.
    const CourseCase cases[] = {
        {"version 8 counts hundredths: 2331 and 3000", 8, Framing::bytes, std::nullopt,
         "14 3F 00 01 00 01 00 00 1B 09 00 00 00 00 00 00 00 00 00 00",
         "14 3F 00 01 00 00 00 00 B8 0B 00 00 00 00 00 00 00 00 00 00"},
        {"InSimVer 0 is 6, hundredths too", 0, Framing::bytes, std::nullopt,
         "14 3F 00 01 00 01 00 00 1B 09 00 00 00 00 00 00 00 00 00 00",
         "14 3F 00 01 00 00 00 00 B8 0B 00 00 00 00 00 00 00 00 00 00"},
        {"a reply of version 10 counts ms: 23317 and 30009", 8, Framing::bytes, std::uint16_t{10},
         "14 3F 00 01 00 01 00 00 15 5B 00 00 00 00 00 00 00 00 00 00",
         "14 3F 00 01 00 00 00 00 39 75 00 00 00 00 00 00 00 00 00 00"},
        {"in 4-byte units the version is 10: ms, and Size 5", 8, Framing::words, std::nullopt,
         "05 3F 00 01 00 01 00 00 15 5B 00 00 00 00 00 00 00 00 00 00",
         "05 3F 00 01 00 00 00 00 39 75 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        StandInOptions options;
        options.framing = c.framing;
        options.insim_version = c.answered;
        Track t(c.insim_ver, options);
        t.stand_in.join("Ana", 0);
        t.stand_in.drive("Ana", 0);
        t.sent.clear();
        EXPECT_EQ(t.stand_in.go("Ana", 23317), std::nullopt) << c.why;
        // A second start at another time would give the add-on two starts for one run, so it is
        // refused until the car has stopped.
        EXPECT_EQ(t.stand_in.go("Ana", 23400), "Ana is already moving (halt first)") << c.why;
        EXPECT_EQ(t.stand_in.halt("Ana", 30009), std::nullopt) << c.why;
        EXPECT_EQ(t.stand_in.halt("Ana", 30100), "Ana is standing already") << c.why;
        // Compares the whole list, so the two refused commands are also shown to have sent
        // nothing.
        EXPECT_EQ(t.sent, (std::vector<std::string>{c.start, c.stop})) << c.why;
    }
}

// Moving off needs a car on the track, and each way of having none is tried: never driven, never
// joined, and gone back to spectating.
TEST(StandInTrack, OnlyADriverCanMoveOff) {
    Track t;
    t.stand_in.join("Ana", 0);
    EXPECT_EQ(t.stand_in.go("Ana", 0), "Ana is not on the track (drive first)");
    // Luis never joined, yet the answer speaks of the track, not of joining as `drive` does.
    EXPECT_EQ(t.stand_in.halt("Luis", 0), "Luis is not on the track (drive first)");
    t.stand_in.drive("Ana", 0);
    t.stand_in.spectate("Ana", 0);
    EXPECT_EQ(t.stand_in.go("Ana", 0), "Ana is not on the track (drive first)");
    t.stand_in.drive("Ana", 0);
    // Ana drives again before the link is muted, so the refusal below can come only from the
    // muting.
    t.stand_in.set_muted(true, 0);
    t.sent.clear();
    EXPECT_EQ(t.stand_in.go("Ana", 0), "muted: nothing is sent (unmute first)");
    EXPECT_TRUE(t.sent.empty());
    t.stand_in.set_muted(false, 0);
    // Had the muted start been remembered, this one would be refused as already moving.
    EXPECT_EQ(t.stand_in.go("Ana", 1000), std::nullopt) << "the refused start did not count";
    // She is player 2 because her first PLID was used up, and 1000 ms make 100 hundredths.
    EXPECT_EQ(t.events.back(), "Ana moves off: player 2, CSC_START at 100 hundredths");
}

// --- What the add-on asks for --------------------------------------------------

TEST(StandInTrack, TinyNplIsAnsweredWithEveryDriverByPlidCarryingItsReqI) {
    // The first request finds an empty track and gets no packet, so only the log tells that it was
    // heard.
    Track t;
    t.stand_in.receive(from_hex("04 03 07 0E"), 0);
    EXPECT_TRUE(t.sent.empty()) << "nobody on the track: nothing to send";
    EXPECT_EQ(t.events.back(), "the add-on asks for every player on the track (TINY_NPL, ReqI 7): 0 IS_NPL sent");
    t.stand_in.join("Mara", 0);
    t.stand_in.join("Luis", 0);
    t.stand_in.join("Ana", 0);
    // They drive in another order than they joined, so the PLIDs 1, 2, 3 belong to the connections
    // 2, 1, 3.
    t.stand_in.drive("Luis", 0);  // 1
    t.stand_in.drive("Mara", 0);  // 2
    t.stand_in.drive("Ana", 0);   // 3
    // Leaves a gap at PLID 2, which the answer has to pass over without numbering the others anew.
    t.stand_in.spectate("Mara", 0);
    t.sent.clear();
    t.stand_in.receive(from_hex("04 03 07 0E"), 0);
    // ReqI 07 comes back in both packets, and the order is by PLID. The connection numbers 2 and 3
    // show that each player keeps the right owner.
    EXPECT_EQ(t.sent, (std::vector<std::string>{npl_hex("4C 15 07 01 02 00 00 00", "4C 75 69 73"),
                                                npl_hex("4C 15 07 03 03 00 00 00", "41 6E 61")}));
    EXPECT_TRUE(t.stand_in.warnings().empty());
    t.sent.clear();
    // Must come after the check for no warnings, which makes the one counted below belong to this
    // request.
    t.stand_in.receive(from_hex("04 03 00 0E"), 0);
    EXPECT_TRUE(t.sent.empty()) << "ReqI 0 asks for nothing";
    ASSERT_EQ(t.stand_in.warnings().size(), 1u);
    EXPECT_EQ(t.stand_in.warnings()[0], "IS_TINY TINY_NPL with ReqI 0 asks for nothing: the simulator answers a "
                                        "non-zero ReqI alone: 04 03 00 0e");
}

struct ClockCase {
    const char* why;
    std::uint8_t insim_ver;
    Framing framing;
    std::optional<std::uint16_t> answered;
    Millis now;
    const char* request;
    const char* reply;
    const char* event;
};

// The same request is made under each way of settling the version. The event line names the unit,
// so a right number with a wrong unit in the log fails as well.
TEST(StandInTrack, TinyGthIsAnsweredWithTheSessionClockInTheLinksUnit) {
    // 12345 ms give 1234 hundredths, 04D2 hex, sent low byte first as D2 04 00 00; in milliseconds
    // 12345 is 3039, sent as 39 30 00 00. The 70000 needs a third byte, so a clock cut to 16 bits
    // would fail. Milliseconds begin with version 10: a reply of 9 still gives 1234.
    const ClockCase cases[] = {
        {"hundredths: 12.345 s is 1234", 8, Framing::bytes, std::nullopt, 12345, "04 03 09 08",
         "08 04 09 06 D2 04 00 00", "the add-on asks for the time (TINY_GTH, ReqI 9): SMALL_RTP 1234 hundredths"},
        {"a clock past 16 bits: 700 s is 70000 = 0x011170", 8, Framing::bytes, std::nullopt, 700000, "04 03 FF 08",
         "08 04 FF 06 70 11 01 00", "the add-on asks for the time (TINY_GTH, ReqI 255): SMALL_RTP 70000 hundredths"},
        {"version 10 by --insim-version: ms", 8, Framing::bytes, std::uint16_t{10}, 12345, "04 03 09 08",
         "08 04 09 06 39 30 00 00", "the add-on asks for the time (TINY_GTH, ReqI 9): SMALL_RTP 12345 ms"},
        {"a reply of 9 still counts hundredths", 8, Framing::bytes, std::uint16_t{9}, 12345, "04 03 09 08",
         "08 04 09 06 D2 04 00 00", "the add-on asks for the time (TINY_GTH, ReqI 9): SMALL_RTP 1234 hundredths"},
        {"4-byte units: version 10, ms, Size 2", 8, Framing::words, std::nullopt, 12345, "01 03 09 08",
         "02 04 09 06 39 30 00 00", "the add-on asks for the time (TINY_GTH, ReqI 9): SMALL_RTP 12345 ms"},
    };
    for (const auto& c : cases) {
        StandInOptions options;
        options.framing = c.framing;
        options.insim_version = c.answered;
        Track t(c.insim_ver, options);
        // The request is already written in the units of the link: Size 04 in bytes and 01 in
        // units of 4.
        t.stand_in.receive(from_hex(c.request), c.now);
        EXPECT_EQ(t.sent, std::vector<std::string>{c.reply}) << c.why;
        EXPECT_EQ(t.events.back(), c.event) << c.why;
        EXPECT_TRUE(t.stand_in.warnings().empty()) << c.why;
    }
    // A fresh track, so that the count of one warning is not mixed up with the cases above.
    Track t;
    t.stand_in.receive(from_hex("04 03 00 08"), 100);
    EXPECT_TRUE(t.sent.empty()) << "ReqI 0 asks for nothing";
    ASSERT_EQ(t.stand_in.warnings().size(), 1u);
    EXPECT_EQ(t.stand_in.warnings()[0], "IS_TINY TINY_GTH with ReqI 0 asks for nothing: the simulator answers a "
                                        "non-zero ReqI alone: 04 03 00 08");
}

// An IS_NPL keeps its 76 bytes and says 19, 13 hex; the IS_PLL of 4 bytes says 1. One is an answer
// with ReqI 5 and the other is sent unasked with ReqI 0.
TEST(StandInTrack, InFourByteUnitsThePlayersComeWithSize19) {
    StandInOptions options;
    options.framing = Framing::words;
    Track t(8, options);
    t.stand_in.join("Ana", 0);
    t.stand_in.drive("Ana", 0);
    t.sent.clear();
    t.stand_in.receive(in_words("04 03 05 0E"), 0);
    t.stand_in.spectate("Ana", 0);
    EXPECT_EQ(t.sent, (std::vector<std::string>{npl_hex("13 15 05 01 01 00 00 00", "41 6E 61"), "01 17 00 01"}));
    EXPECT_TRUE(t.stand_in.warnings().empty());
}

// A driver is on the track, so the request for players would have something to send if the link
// were not muted. Both requests are still read and only the answers are held back.
TEST(StandInTrack, MutedItAnswersNeitherRequest) {
    Track t;
    t.stand_in.join("Ana", 0);
    t.stand_in.drive("Ana", 0);
    t.stand_in.set_muted(true, 0);
    t.sent.clear();
    t.stand_in.receive(from_hex("04 03 03 0E"), 0);
    t.stand_in.receive(from_hex("04 03 04 08"), 0);
    EXPECT_TRUE(t.sent.empty());
    EXPECT_EQ(t.events.back(), "the add-on asks for the time (TINY_GTH, ReqI 4): muted, no answer");
}

// Nothing of the track outlives the link: the list of drivers is empty and the numbers start over,
// although Ana was driving when the link went.
TEST(StandInTrack, ANewLinkStartsWithNobodyOnTheTrackAndPlidOne) {
    Track t;
    t.stand_in.join("Ana", 0);
    t.stand_in.drive("Ana", 0);
    // Refused, as she is on the track already, so it uses up no number.
    t.stand_in.drive("Ana", 0);
    t.stand_in.link_lost(10, "gone");
    t.stand_in.connected(20);
    // The new link needs the same steps as the first, so the identification and the join come
    // again before anyone can drive.
    t.stand_in.receive(identification(8), 20);
    t.stand_in.join("Ana", 20);
    t.sent.clear();
    t.stand_in.receive(from_hex("04 03 01 0E"), 20);
    EXPECT_TRUE(t.sent.empty());
    t.stand_in.drive("Ana", 20);
    // PLID 1 and connection 1 again: numbers are not reused within a link, but a new link begins
    // both counts anew.
    EXPECT_EQ(t.sent.back(), npl_hex("4C 15 00 01 01 00 00 00", "41 6E 61"));
}

// --- The view ------------------------------------------------------------------

std::string plain(const std::vector<ColourRun>& runs) {
    // Joins the runs and drops their colours, so a test can compare the words of a row on their
    // own.
    std::string text;
    for (const auto& run : runs) text += run.text;
    return text;
}

// Looks first at the row by itself and then at the whole frame, where it has to stand behind the
// lights.
TEST(StandInTrack, TheViewShowsWhoDrivesAfterTheLights) {
    Track t;
    t.stand_in.join("Ana", 0);
    t.stand_in.join("^1Luis", 0);
    EXPECT_EQ(plain(drivers_row(t.stand_in.drivers())), "") << "nobody drives: nothing shown";
    const std::string before = render_frame(t.stand_in, StatusLine{}, TerminalSize{100, 40});
    EXPECT_EQ(before.find("on track"), std::string::npos);
    t.stand_in.drive("^1Luis", 0);
    t.stand_in.drive("Ana", 0);
    // Only Ana moves off, so the row has one driver with the word "moving" and one without.
    t.stand_in.go("Ana", 100);
    const std::vector<ColourRun> row = drivers_row(t.stand_in.drivers());
    EXPECT_EQ(plain(row), "on track: 1 Luis, 2 Ana moving");
    bool red_name = false;
    // The ^1 of the name turns into colour 1 of its run and is no longer part of the text, so the
    // run has to be exactly "Luis".
    for (const auto& run : row) red_name = red_name || (run.text == "Luis" && run.colour == 1);
    EXPECT_TRUE(red_name) << "the name in its colour";
    const std::string frame = render_frame(t.stand_in, StatusLine{}, TerminalSize{100, 40});
    // Drops each escape sequence from its first byte to its closing letter; the loop's own ++i
    // then steps over that letter. Without this the colours between the characters would break up
    // the text searched for.
    std::string visible;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] != '\x1b') {
            visible += frame[i];
            continue;
        }
        while (i < frame.size() && !((frame[i] >= 'A' && frame[i] <= 'Z') || (frame[i] >= 'a' && frame[i] <= 'z'))) ++i;
    }
    // Two spaces part the drivers from the lights, whose text here says that the add-on has set
    // none.
    EXPECT_NE(visible.find("track lights: the simulator's own  on track: 1 Luis, 2 Ana moving"), std::string::npos)
        << visible;
}

// --- The light, as a script times cars to it ----------------------------------

// The light's last lamp: ClickID 10 (0A), red "^1" and the bullet, green "^2".
const char* const RED = "10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 31 95 00";
// Differs from RED in a single byte, 32 for 31, which is the digit of the colour code; place, size
// and bullet are the same.
const char* const GREEN = "10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00";
// An IS_BFN with UCID FF and ClickID 0A. It looks the same for the info button and the lamp, so
// only what came before tells what it removes.
const char* const DELETED = "08 2A 01 00 FF 0A 00 00";
// The first info button has ClickID 10 too, with its own text.
const char* const INFO = "14 2D 01 FF 0A 00 20 00 96 82 32 05 5E 37 52 75 6C 65 00 00";

// The steps run through one watch in this order, and each result depends on the state the earlier
// ones left: a deletion or a green lamp means something only while a light runs.
TEST(LightWatch, RedGreenAndTheDeletionOfTheLastLampMarkALight) {
    LightWatch watch;
    struct Step {
        const char* packet;
        Millis at;
        LightWatch::Step seen;
        const char* why;
    };
    const Step steps[] = {
        {INFO, 100, LightWatch::Step::None, "an info button with ClickID 10"},
        {DELETED, 150, LightWatch::Step::None, "the info buttons removed: no light runs"},
        {GREEN, 160, LightWatch::Step::None, "green with no light begun"},
        {RED, 1000, LightWatch::Step::Red, "the light begins"},
        {"10 2D 01 FF 09 00 00 00 A4 4C 26 26 5E 31 95 00", 1000, LightWatch::Step::None, "ClickID 9 is not the last lamp"},
        {GREEN, 14000, LightWatch::Step::Green, "green"},
        {GREEN, 14100, LightWatch::Step::None, "green again changes nothing"},
        {"08 2A 01 00 FF 09 00 00", 19000, LightWatch::Step::None, "another deletion"},
        {DELETED, 19000, LightWatch::Step::End, "the light is over"},
        {DELETED, 19100, LightWatch::Step::None, "over already"},
        {RED, 20000, LightWatch::Step::Red, "a second light"},
        {"0C 2D 01 FF 0A 00 00 00", 20000, LightWatch::Step::None, "ClickID 10 without a text"},
    };
    for (const auto& step : steps) EXPECT_EQ(watch.apply(from_hex(step.packet), step.at), step.seen) << step.why;
    // The info button, its deletion and the early green at the top have left no entry, so only the
    // two reds count.
    ASSERT_EQ(watch.lights().size(), 2u);
    EXPECT_EQ(watch.lights()[0].red, 1000);
    EXPECT_EQ(watch.lights()[0].green, Millis{14000});
    EXPECT_EQ(watch.lights()[0].end, Millis{19000});
    // The second light has had no green yet, which is kept apart from a green at time 0.
    EXPECT_EQ(watch.lights()[1].green, std::nullopt);
    // Compared by address: the result points into the watch's own list and is no copy.
    EXPECT_EQ(watch.first_since(0), &watch.lights()[0]);
    EXPECT_EQ(watch.first_since(1000), &watch.lights()[0]) << "a lamp at the very moment counts";
    // A light is judged by the moment of its red lamp. From 1001 on the first one no longer
    // counts, although its green and its end come later.
    EXPECT_EQ(watch.first_since(1001), &watch.lights()[1]);
    EXPECT_EQ(watch.first_since(20001), nullptr) << "none yet";
}

TEST(LightWatch, TheStandInSaysWhenTheLampChanges) {
    Track t;
    t.stand_in.receive(from_hex(RED), 1000);
    EXPECT_EQ(t.events.back(), "start light: the last lamp is red");
    t.stand_in.receive(from_hex(GREEN), 14000);
    EXPECT_EQ(t.events.back(), "start light: the last lamp is green");
    t.stand_in.receive(from_hex(DELETED), 19000);
    EXPECT_EQ(t.events.back(), "start light: deleted, the light is over");
    ASSERT_EQ(t.stand_in.light_watch().lights().size(), 1u);
    // Connecting again is enough to clear the list; no loss of the link has to be reported before
    // it.
    t.stand_in.connected(20000);
    EXPECT_TRUE(t.stand_in.light_watch().lights().empty()) << "a new link, no light seen";
}

struct AtCase {
    const char* line;
    Command::Kind kind;
    Command::Moment at;
    // The delay after the lamp in whole milliseconds; 0 when the line gives none.
    long long after_ms;
    const char* name;
};

// The first six lines put a moment before a command and the last three have none, which reads as
// Now with no delay.
TEST(ScriptAt, ReadsTheLampTheDelayAndTheCommand) {
    // A fraction counts by its place, not as a plain number: 0.3 is 300 ms, 0.031 is 31 and 12.25
    // is 12250. An expectation leaves the command's name empty, because its name is kept in the
    // expectation itself.
    const AtCase cases[] = {
        {"at green+0.3 go Luis", Command::Kind::Go, Command::Moment::Green, 300, "Luis"},
        {"at red+2 go Ana", Command::Kind::Go, Command::Moment::Red, 2000, "Ana"},
        {"at green+0.031 halt Mara", Command::Kind::Halt, Command::Moment::Green, 31, "Mara"},
        {"at green+12.25 say Mara gg all", Command::Kind::Say, Command::Moment::Green, 12250, "Mara"},
        {"at red go Ana", Command::Kind::Go, Command::Moment::Red, 0, "Ana"},
        {"at green+5.5 expect chat host shows Reaction: Luis", Command::Kind::Expect, Command::Moment::Green, 5500,
         ""},
        {"go Ana", Command::Kind::Go, Command::Moment::Now, 0, "Ana"},
        {"drive Ana", Command::Kind::Drive, Command::Moment::Now, 0, "Ana"},
        {"spectate Ana", Command::Kind::Spectate, Command::Moment::Now, 0, "Ana"},
    };
    for (const auto& c : cases) {
        const ParsedLine parsed = parse_command(c.line);
        ASSERT_TRUE(parsed.command.has_value()) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.command->at, c.at) << c.line;
        EXPECT_EQ(parsed.command->after_ms, c.after_ms) << c.line;
        EXPECT_EQ(parsed.command->name, c.name) << c.line;
    }
    const ParsedLine expect = parse_command("at green+5.5 expect chat host shows Reaction: Luis");
    ASSERT_TRUE(expect.command && expect.command->screen);
    // Neither the moment nor the word expect is part of what is kept, so a report shows the
    // expectation as it would read without a time.
    EXPECT_EQ(expect.command->screen->written, "chat host shows Reaction: Luis");
}

TEST(ScriptAt, RefusesWhatItCannotTime) {
    // One message covers everything wrong with the moment itself or with a missing command.
    const char* const wrong = "at wants red or green, +SECONDS if later (at most 3 decimals), then a command";
    // The decimals stop at three because a millisecond is the smallest step, so 0.3333 is refused
    // and not rounded. A point or a plus must be followed by digits. A fault in the command behind
    // a good moment gets that command's own message, as for "at red+1 go".
    const std::pair<const char*, std::string> cases[] = {
        {"at blue+1 go Ana", wrong},
        {"at green+0.3", wrong},
        {"at green+0.3333 go Ana", wrong},
        {"at green+1. go Ana", wrong},
        {"at green+-1 go Ana", wrong},
        {"at green+ go Ana", wrong},
        {"at green+3601 go Ana", wrong},
        {"at green+1 wait 100", "at wants a command after the moment (not wait, nor another at)"},
        {"at red+1 at green go Ana", "at wants a command after the moment (not wait, nor another at)"},
        {"at red+1 go", "go wants one name"},
        {"go Ana Luis", "go wants one name"},
        {"drive", "drive wants one name"},
    };
    for (const auto& [line, error] : cases) EXPECT_EQ(parse_command(line).error, error) << line;
}

// The stand-in's second script, for operators (no test runs it whole: its
// drivers and their timed starts run in two of the real light runs): it
// parses, and it still has Ana go on red and Luis and Mara on green.
TEST(ScriptAt, TheSecondScriptParsesWithItsDriversTimedToTheLight) {
    // The path comes in as a macro set outside this code. Binary mode keeps the line ends as they
    // are in the file, so the parser sees the same bytes on each platform.
    std::ifstream in(VISTRELLE_REACTION_SCRIPT, std::ios::binary);
    ASSERT_TRUE(in) << VISTRELLE_REACTION_SCRIPT;
    std::ostringstream text;
    text << in.rdbuf();
    const ParsedScript script = parse_script(text.str());
    // Comes first, since the counts below mean little for a script that was read only in part.
    ASSERT_EQ(script.error, "");
    std::vector<std::string> timed;
    int drives = 0;
    for (const Command& command : script.commands) {
        if (command.kind == Command::Kind::Drive) ++drives;
        // Any moment other than red is written as green+. A start without a moment would read
        // "green+0", which is not in the expected list, so it fails all the same.
        if (command.kind == Command::Kind::Go)
            timed.push_back(std::string(command.at == Command::Moment::Red ? "red+" : "green+") +
                            std::to_string(command.after_ms) + " " + command.name);
    }
    EXPECT_EQ(drives, 3);
    // Compared as a list, so the order of the starts in the script is fixed as well as their
    // times; a change to the script's timing has to be made here too.
    EXPECT_EQ(timed, (std::vector<std::string>{"red+2000 Ana", "green+310 Luis", "green+520 Mara"}));
    // back() on an empty list is undefined, so an empty script has to stop the test here.
    ASSERT_FALSE(script.commands.empty());
    // The script has to end by itself, so nothing may be added behind its quit.
    EXPECT_EQ(script.commands.back().kind, Command::Kind::Quit);
}

}  // namespace
