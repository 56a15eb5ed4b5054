// What the stand-in checks in the add-on's packets, and how it plays the
// simulator's side: version reply, keep-alives, players, chat lines and
// filler packets. The clock is handed in, so nothing here waits.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "options.h"
#include "packet_checks.h"
#include "settings_copy.h"
#include "sim_peer.h"
#include "stand_in.h"

namespace {

// Fills a packet with zero bytes up to size, so a case spells out just the bytes it is about.
// resize would also cut hex that is longer than size, so size must not be below the bytes given.
Bytes padded(const std::string& hex, std::size_t size) {
    Bytes bytes = from_hex(hex);
    bytes.resize(size, 0);
    return bytes;
}

// problems is compared as a whole list, so its order counts: an unknown type or a Size that does
// not fit the type comes before a Size that is no multiple of 4.
struct BadPacket {
    const char* why;
    Bytes packet;
    std::vector<std::string> problems;
};

TEST(PacketChecks, WarnsAboutBadPackets) {
    Bytes mst_full(68, 0x41);  // Msg of 64 letters and no zero byte
    // The four header bytes go over the letters: 0x44 is Size 68 and 0x0D is Type 13. With every
    // Msg byte 0x41, the missing zero byte is all that is left to complain about.
    mst_full[0] = 0x44;
    mst_full[1] = 0x0D;
    mst_full[2] = 0;
    mst_full[3] = 0;
    // A button's expected Size is its 12-byte header plus the text through its first zero byte,
    // rounded up to a multiple of 4. In the first row the text 5E 31 20 00 takes 4 bytes, so 16 is
    // expected though Size says 20; the second has 2 bytes of text, which also round up to 16, and
    // the third has none, so 12.
    const BadPacket cases[] = {
        {"a button one word too long for its text", from_hex("14 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00 00 00 00 00"),
         {"Size 20 does not fit IS_BTN with its text (16)"}},
        {"a button cut inside its text", from_hex("0E 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31"),
         {"Size 14 does not fit IS_BTN with its text (16)", "Size 14 is not a multiple of 4"}},
        {"a button shorter than its header", from_hex("08 2D 01 FF 32 00 10 00"),
         {"Size 8 does not fit IS_BTN with its text (12)"}},
        {"a deletion of 12 bytes", from_hex("0C 2A 01 00 FF 0A 00 00 00 00 00 00"),
         {"Size 12 does not fit IS_BFN (8)"}},
        {"a keep-alive answer of 6 bytes", from_hex("06 03 00 00 00 00"),
         {"Size 6 does not fit IS_TINY (4)", "Size 6 is not a multiple of 4"}},
        {"a chat line of 64 bytes", padded("40 0D 00 00 2F 6D 73 67 20 68 69", 64), {"Size 64 does not fit IS_MST (68)"}},
        {"a chat line whose Msg has no zero byte", mst_full, {"IS_MST whose Msg has no zero byte"}},
        {"an identification of 40 bytes", padded("28 01 01 00", 40), {"Size 40 does not fit IS_ISI (44)"}},
        {"an identification with InSimVer 9, whose Size counts words", padded("2C 01 01 00 00 00 20 00 09 21 E8 03", 44),
         {"IS_ISI InSimVer 9 makes Size count 4-byte words, and the add-on counts bytes"}},
        {"InSimVer 255", padded("2C 01 01 00 00 00 20 00 FF 21 E8 03", 44),
         {"IS_ISI InSimVer 255 makes Size count 4-byte words, and the add-on counts bytes"}},
        {"a type the add-on never sends", from_hex("04 0B 00 00"), {"unknown packet type 11"}},
        {"an unknown type and a bad size", from_hex("05 63 00 00 00"),
         {"unknown packet type 99", "Size 5 is not a multiple of 4"}},
        {"a Size of 0", from_hex("00 2D 01 FF"), {"Size 0: the stream cannot be framed past it"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packet_problems(c.packet), c.problems) << c.why;
        // packet_warning makes one line of the same problems and adds the packet's bytes, so a
        // reader of the log can see what was sent.
        const std::string warning = packet_warning(c.packet);
        EXPECT_NE(warning.find(to_hex(c.packet)), std::string::npos) << c.why << ": the hex goes with the warning";
    }
}

TEST(PacketChecks, AcceptsWhatTheAddOnShouldSend) {
    // 252 is the 12-byte header plus 240 text bytes; the header below overwrites the first 12 and
    // gives 0xFC, 252, as Size. A button text that fills its room needs no zero byte, unlike the
    // Msg of a chat line.
    Bytes full_button(252, 0x78);  // 240 characters and no zero byte
    const Bytes head = from_hex("FC 2D 01 FF 0E 00 10 00 96 96 32 05");
    std::copy(head.begin(), head.end(), full_button.begin());
    Bytes isi = padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44);
    const struct {
        const char* why;
        Bytes packet;
    } good[] = {
        {"the keep-alive answer", from_hex("04 03 00 00")},
        {"the close request", from_hex("04 03 00 02")},
        {"the first welcome button", from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00")},
        {"the first welcome button for connection 1 alone (Shift+I)",
         from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 31 20 00")},
        {"the first welcome button for the host alone", from_hex("10 2D 01 00 32 00 10 00 85 00 0B 07 5E 31 20 00")},
        {"a frame button: header alone", from_hex("0C 2D 01 FF 03 00 10 00 B2 37 0A 41")},
        {"the legend", from_hex("18 2D 01 FF 02 00 10 00 B2 78 0A 05 5E 33 95 20 95 20 95 20 5E 32 95 00")},
        {"four characters and no zero byte", from_hex("10 2D 01 FF 0C 00 20 00 01 02 03 04 77 78 79 7A")},
        {"a full 240-byte text", full_button},
        {"a deletion", from_hex("08 2A 01 00 FF 0A 00 00")},
        {"a chat line", padded("44 0D 00 00 2F 6D 73 67 20 68 69", 68)},
        {"the identification", isi},
        {"the identification with InSimVer 8, to light the track's lights",
         padded("2C 01 01 00 00 00 20 00 08 21 E8 03", 44)},
    };
    for (const auto& c : good) {
        EXPECT_TRUE(packet_problems(c.packet).empty()) << c.why << ": " << packet_warning(c.packet);
        EXPECT_EQ(packet_warning(c.packet), "") << c.why;
    }
}

struct LightControlCase {
    const char* why;
    // The version already resolved, so an InSimVer of 0 appears here as 6; insim_version_of makes
    // that step.
    int insim_version;  // what the identification asked for
    const char* packet;
    std::vector<std::string> problems;
};

// IS_OCO: 0 Size 8  1 Type 60  2 ReqI  3 Zero  4 OCOAction  5 Index
// 6 Identifier  7 Data. Actions 4 reset, 5 set, 6 unset; Index 240 (F0) the
// main lights, 149 to 151 (95 to 97) the layout objects.
TEST(PacketChecks, LightControl) {
    // Which bytes are looked at depends on the action: a reset ignores Index, Identifier and Data,
    // an unset ignores Data, and a set has all three checked. The last row shows that a problem
    // does not hide the next one: version 6 is too old, and Data 0xF1 also has bits above the low
    // 4.
    const LightControlCase cases[] = {
        {"main lights green", 8, "08 3C 00 00 05 F0 FF 08", {}},
        {"main lights given back", 8, "08 3C 00 00 06 F0 FF 00", {}},
        {"everything given back; its other bytes mean nothing", 8, "08 3C 00 00 04 77 40 FF", {}},
        {"object 1 of group 0", 7, "08 3C 00 00 05 95 00 01", {}},
        {"object 3 of group 63", 8, "08 3C 00 00 05 97 3F 08", {}},
        {"object 2 in every group", 8, "08 3C 00 00 05 96 FF 02", {}},
        {"an unset's Data is not looked at", 8, "08 3C 00 00 06 95 07 FF", {}},
        {"InSimVer 0, that is version 6", 6, "08 3C 00 00 05 F0 FF 08",
         {"IS_OCO needs InSim version 7 or later, the add-on identified as version 6"}},
        {"InSimVer 5", 5, "08 3C 00 00 04 00 00 00",
         {"IS_OCO needs InSim version 7 or later, the add-on identified as version 5"}},
        {"a word too long", 8, "0C 3C 00 00 05 F0 FF 08 00 00 00 00", {"Size 12 does not fit IS_OCO (8)"}},
        {"cut short", 8, "06 3C 00 00 05 F0", {"Size 6 does not fit IS_OCO (8)", "Size 6 is not a multiple of 4"}},
        {"action 3, one the add-on never sends", 8, "08 3C 00 00 03 F0 FF 08", {"unknown IS_OCO action 3"}},
        {"action 0", 8, "08 3C 00 00 00 F0 FF 08", {"unknown IS_OCO action 0"}},
        {"action 7, past unset", 8, "08 3C 00 00 07 F0 FF 08", {"unknown IS_OCO action 7"}},
        {"Index 148, just below the objects", 8, "08 3C 00 00 05 94 07 01",
         {"IS_OCO Index 148 names no start lights (240, or 149 to 151)"}},
        {"Index 152, just above them", 8, "08 3C 00 00 06 98 07 00",
         {"IS_OCO Index 152 names no start lights (240, or 149 to 151)"}},
        {"main lights named by a group", 8, "08 3C 00 00 05 F0 00 08",
         {"IS_OCO Identifier 0 does not fit the main lights (255)"}},
        {"group 64", 8, "08 3C 00 00 05 95 40 01", {"IS_OCO Identifier 64 is no group (0 to 63, or 255 for all)"}},
        {"group 254 given back", 8, "08 3C 00 00 06 97 FE 00",
         {"IS_OCO Identifier 254 is no group (0 to 63, or 255 for all)"}},
        {"a bulb bit above the low 4", 8, "08 3C 00 00 05 F0 FF 18", {"IS_OCO Data 0x18 sets bits above the low 4"}},
        {"too old and Data too wide: both", 6, "08 3C 00 00 05 95 07 F1",
         {"IS_OCO needs InSim version 7 or later, the add-on identified as version 6",
          "IS_OCO Data 0xf1 sets bits above the low 4"}},
    };
    for (const auto& c : cases) {
        const Bytes packet = from_hex(c.packet);
        EXPECT_EQ(packet_problems(packet, c.insim_version), c.problems) << c.why;
        EXPECT_EQ(packet_warning(packet, c.insim_version).empty(), c.problems.empty()) << c.why;
    }
    // The packet is right for version 8, so its single problem here is the version.
    EXPECT_EQ(packet_problems(from_hex("08 3C 00 00 05 F0 FF 08")).size(), 1u)
        << "without an identification the checks take version 6";
}

TEST(PacketChecks, InSimVerZeroMeansVersion6) {
    EXPECT_EQ(insim_version_of(0), 6);
    EXPECT_EQ(insim_version_of(6), 6);
    EXPECT_EQ(insim_version_of(7), 7);
    EXPECT_EQ(insim_version_of(8), 8);
}

// A stand-in whose packets land in `sent` and its event lines in `events`.
struct Harness {
    // Both lambdas hold this, so a Harness must stay where it was built: a copy or a move would go
    // on writing into the old one. on_event is set in the body, so nothing told during
    // construction is recorded.
    explicit Harness(StandInOptions options = {})
        : stand_in(options, [this](const Bytes& p) {
              sent.push_back(p);
              return true;
          }) {
        stand_in.on_event = [this](const std::string& line) { events.push_back(line); };
    }
    std::vector<Bytes> sent;
    std::vector<std::string> events;
    // Declared last, so sent and events exist before it and are destroyed after it; its callbacks
    // write into both.
    StandIn stand_in;
};

TEST(StandIn, AnswersTheIdentificationWithTheVersionReply) {
    StandInOptions options;
    options.version = "0.7F";
    // The version given here wins over the InSimVer 0 that the identification asks for. With none
    // given the reply carries 6, as the admin password test expects.
    options.insim_version = 9;
    Harness h(options);
    h.stand_in.connected(0);
    // ReqI 1 at offset 2 asks for the reply; flags 32 stand at 6, the prefix ! at 9 and the
    // interval 1000 (E8 03, low byte first) at 10.
    h.stand_in.receive(padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44), 5);
    ASSERT_EQ(h.sent.size(), 1u);
    // Version "0.7F" at 4, product at 12, InSimVer 9 little-endian at 18.
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 09 00")));
    EXPECT_TRUE(h.stand_in.warnings().empty());
}

TEST(StandIn, NoVersionReplyWithoutARequest) {
    Harness h;
    h.stand_in.connected(0);
    h.stand_in.receive(padded("2C 01 00 00 00 00 20 00 00 21 E8 03", 44), 5);
    EXPECT_TRUE(h.sent.empty());
}

struct AdminCase {
    const char* why;
    // No value and an empty value differ: std::nullopt checks nothing, while an empty string
    // accepts an empty Admin field alone.
    std::optional<std::string> admin;  // --admin
    const char* admin_field;           // the identification's 16 Admin bytes, in hex
    bool accepted;
};

// IS_ISI: Admin is 16 bytes at 12, zero-padded; a 16-character password
// fills it with no zero byte. A refusal is the simulator's: no version
// reply, the link closed.
TEST(StandIn, RefusesAnIdentificationWithAnotherAdminPassword) {
    // The 15- and 16-character rows send the same full field: 0123456789abcdef passes against
    // itself and fails against 0123456789abcde, so the comparison has to cover all 16 bytes and
    // not stop at the length of the expected password.
    const AdminCase cases[] = {
        {"without --admin anything goes", std::nullopt, "77 72 6F 6E 67 00 00 00 00 00 00 00 00 00 00 00", true},
        {"the same password", "right", "72 69 67 68 74 00 00 00 00 00 00 00 00 00 00 00", true},
        {"another password", "right", "77 72 6F 6E 67 00 00 00 00 00 00 00 00 00 00 00", false},
        {"no password at all", "right", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
        {"one letter more", "right", "72 69 67 68 74 73 00 00 00 00 00 00 00 00 00 00", false},
        {"capitals differ", "right", "52 49 47 48 54 00 00 00 00 00 00 00 00 00 00 00", false},
        {"16 characters fill the field, no zero byte", "0123456789abcdef",
         "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66", true},
        {"the field holds one more than a 15-character password", "0123456789abcde",
         "30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66", false},
        {"an empty --admin wants an empty field", "", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
        {"an empty --admin refuses a password", "", "78 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const auto& c : cases) {
        StandInOptions options;
        options.admin_password = c.admin;
        Harness h(options);
        h.stand_in.connected(0);
        // ReqI 1 asks for the version reply; IName "vistrelle" at 28.
        const Bytes isi = padded(std::string("2C 01 01 00 00 00 20 00 00 21 E8 03 ") + c.admin_field +
                                     " 76 69 73 74 72 65 6C 6C 65",
                                 44);
        // Received at 500 ms, the time that the link-lost event shows as 0.500 s.
        h.stand_in.receive(isi, 500);
        EXPECT_EQ(h.stand_in.is_connected(), c.accepted) << c.why;
        EXPECT_EQ(h.stand_in.identification_refused(), !c.accepted) << c.why;
        EXPECT_TRUE(h.stand_in.warnings().empty()) << c.why;
        if (c.accepted) {
            ASSERT_EQ(h.sent.size(), 1u) << c.why;
            // InSimVer 0 asks for version 6, and the reply says 6.
            EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 06 00")))
                << c.why;
            EXPECT_EQ(h.events.back(), "identified as \"vistrelle\", flags 32, prefix !, interval 1000 ms") << c.why;
            continue;
        }
        EXPECT_TRUE(h.sent.empty()) << c.why << ": no version reply";
        EXPECT_TRUE(h.stand_in.link_was_lost()) << c.why;
        // Compared as the full list in order: the identification is told before it is refused, and
        // the lost link comes last.
        EXPECT_EQ(h.events, (std::vector<std::string>{
                                "the add-on connected",
                                "identified as \"vistrelle\", flags 32, prefix !, interval 1000 ms",
                                "identification refused: the admin password is not the one given with --admin",
                                "link lost at 0.500 s: the stand-in closed it without a version reply, as the "
                                "simulator does"}))
            << c.why;
        // With the link opened at 0, the first keep-alive would be due at 30000, so this tick
        // would show a closed link still being served.
        h.stand_in.tick(30000);
        EXPECT_TRUE(h.sent.empty()) << c.why << ": no keep-alive on a closed link";
    }
}

TEST(StandIn, SendsKeepAlivesAndTimesTheAnswers) {
    Harness h;  // one every 30 s, answers due within 30 s
    // The interval runs from the moment of connecting, not from 0: opened at 1000, the first
    // keep-alive is due at 31000, and 30999 is one millisecond early.
    h.stand_in.connected(1000);
    h.stand_in.tick(30999);
    EXPECT_TRUE(h.sent.empty()) << "not yet 30 s";
    h.stand_in.tick(31000);
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(to_hex(h.sent[0]), "04 03 00 00");
    // The answer is the same four bytes as the keep-alive. It is timed from the sending, 31250 -
    // 31000 = 250, and leaves no keep-alive waiting.
    h.stand_in.receive(from_hex("04 03 00 00"), 31250);
    ASSERT_TRUE(h.stand_in.last_keepalive_answer().has_value());
    EXPECT_EQ(*h.stand_in.last_keepalive_answer(), 250);
    EXPECT_EQ(h.stand_in.keepalives_waiting(), 0u);
    EXPECT_TRUE(h.stand_in.warnings().empty());
}

TEST(StandIn, WarnsWhenAKeepAliveGoesUnansweredFor30Seconds) {
    Harness h;
    h.stand_in.connected(0);
    // This keep-alive goes out at 30000 and has 30000 ms to be answered, so it is overdue at 60000
    // and not yet at 59999.
    h.stand_in.tick(30000);
    h.stand_in.tick(59999);
    EXPECT_TRUE(h.stand_in.warnings().empty()) << "an answer may still come";
    h.stand_in.tick(60000);
    ASSERT_EQ(h.stand_in.warnings().size(), 1u);
    EXPECT_NE(h.stand_in.warnings()[0].find("not answered within 30.000 s: 04 03 00 00"), std::string::npos)
        << h.stand_in.warnings()[0];
    EXPECT_TRUE(h.stand_in.keepalive_overdue());
    // This tick still finds the first keep-alive unanswered; a second warning here would mean one
    // more on every tick.
    h.stand_in.tick(61000);
    EXPECT_EQ(h.stand_in.warnings().size(), 1u) << "reported once";
    // A late answer is still timed, and the next keep-alive was sent meanwhile.
    h.stand_in.receive(from_hex("04 03 00 00"), 62000);
    // The answer is matched to the oldest keep-alive waiting: 62000 - 30000 = 32000. Matched to
    // the one sent at 60000 it would give 2000.
    EXPECT_EQ(*h.stand_in.last_keepalive_answer(), 32000);
    EXPECT_EQ(h.stand_in.keepalives_sent(), 2u);
}

// Muted, the stand-in is a link gone dark: nothing goes out, keep-alives
// included, and the version reply asked for meanwhile waits for unmute.
TEST(StandIn, MutedSendsNothingUntilUnmuted) {
    Harness h;
    h.stand_in.connected(0);
    // Muted from the start, then tried in each way that would otherwise send: a tick when a
    // keep-alive is due, a tick with car information on, a keep-alive by hand, a join, and an
    // identification that wants a reply.
    h.stand_in.set_muted(true, 0);
    h.stand_in.tick(30000);
    h.stand_in.set_car_info(true, 30000);
    h.stand_in.tick(31000);
    h.stand_in.send_keepalive(31500);
    // join answers with the reason while muted instead of keeping its packet for later; after the
    // unmute the version reply alone comes out.
    EXPECT_TRUE(h.stand_in.join("Mara", 32000).has_value()) << "a player's packet would be sent";
    h.stand_in.receive(padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44), 33000);
    EXPECT_TRUE(h.sent.empty()) << to_hex(h.sent.empty() ? Bytes{} : h.sent[0]);
    EXPECT_TRUE(h.stand_in.is_connected());
    EXPECT_FALSE(h.stand_in.keepalive_overdue()) << "a keep-alive never sent is not owed";

    // Car information goes off before the unmute, or filler packets could mix with the two packets
    // counted below.
    h.stand_in.set_car_info(false, 34000);
    h.stand_in.set_muted(false, 34000);
    // Unmuting itself sends the reply owed since 33000; no tick is needed for it.
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 06 00")));
    // The keep-alives missed meanwhile are not made up: this tick sends a single one.
    h.stand_in.tick(60000);
    ASSERT_EQ(h.sent.size(), 2u) << "keep-alives go out again by the clock";
    EXPECT_EQ(to_hex(h.sent[1]), "04 03 00 00");
}

TEST(StandIn, ChecksEveryPacketItReceives) {
    Harness h;
    h.stand_in.connected(0);
    // The type is unknown and Size 5 is no multiple of 4: two problems in one packet make one
    // warning, joined by a semicolon.
    h.stand_in.receive(from_hex("05 63 00 00 00"), 10);
    h.stand_in.receive(from_hex("08 2A 01 00 FF 0A 00 00"), 20);
    ASSERT_EQ(h.stand_in.warnings().size(), 1u);
    EXPECT_EQ(h.stand_in.warnings()[0], "unknown packet type 99; Size 5 is not a multiple of 4: 05 63 00 00 00");
    EXPECT_EQ(h.stand_in.packets_in(), 2u);
}

// The version that IS_OCO is checked against is the one this link's
// identification asked for; a new link starts again from 6.
TEST(StandIn, ChecksLightControlAgainstTheVersionIdentifiedWith) {
    Harness h;
    // Valid from version 7 on, so whether it raises a warning depends on the identification before
    // it.
    const Bytes main_green = from_hex("08 3C 00 00 05 F0 FF 08");
    h.stand_in.connected(0);
    h.stand_in.receive(padded("2C 01 01 00 00 00 20 00 00 21 E8 03", 44), 10);
    EXPECT_EQ(h.stand_in.insim_version(), 6);
    h.stand_in.receive(main_green, 20);
    ASSERT_EQ(h.stand_in.warnings().size(), 1u);
    EXPECT_EQ(h.stand_in.warnings()[0],
              "IS_OCO needs InSim version 7 or later, the add-on identified as version 6: 08 3c 00 00 05 f0 ff 08");

    h.stand_in.link_lost(30, "the add-on closed the link");
    h.stand_in.connected(40);
    h.events.clear();
    // InSimVer 8 stands at offset 8; the 16 zero bytes after the interval are the Admin field,
    // which puts the name at 28.
    h.stand_in.receive(padded("2C 01 01 00 00 00 20 00 08 21 E8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                              "76 69 73 74 72 65 6C 6C 65",
                              44),
                       50);
    EXPECT_EQ(h.stand_in.insim_version(), 8);
    // The event names InSimVer when the identification asks for 8; with 0, as in the admin
    // password test, the line ends after the interval.
    EXPECT_EQ(h.events.back(), "identified as \"vistrelle\", flags 32, prefix !, interval 1000 ms, InSimVer 8");
    h.stand_in.receive(main_green, 60);
    // Warnings are kept across links, so the count is still the 1 from the first link; a new
    // warning would make it 2.
    EXPECT_EQ(h.stand_in.warnings().size(), 1u) << h.stand_in.warnings().back();

    h.stand_in.link_lost(70, "the add-on closed the link");
    h.stand_in.connected(80);
    // connected alone puts the version back to 6, so the 8 of the link before does not carry over.
    EXPECT_EQ(h.stand_in.insim_version(), 6) << "an add-on that has not identified yet";
}

// Every change of the lights is an event line as the row reads; the end of
// the link gives them back to the simulator.
TEST(StandIn, TellsTheTrackLightsAndGivesThemBackWithTheLink) {
    Harness h;
    h.stand_in.connected(0);
    h.stand_in.receive(padded("2C 01 01 00 00 00 20 00 08 21 E8 03", 44), 10);
    // Drops the lines about connecting and identifying, so the list below holds just the lights
    // and the end of the link.
    h.events.clear();
    // Data has a bit for each bulb, the lowest bit first in the row: 07 lights the first three of
    // four, 08 the fourth alone.
    h.stand_in.receive(from_hex("08 3C 00 00 05 F0 FF 07"), 20);
    h.stand_in.receive(from_hex("08 3C 00 00 05 F0 FF 07"), 30);  // the same again: nothing to tell
    h.stand_in.receive(from_hex("08 3C 00 00 05 F0 FF 08"), 40);
    h.stand_in.receive(from_hex("08 3C 00 00 04 00 00 00"), 50);
    // Index 0x96 is 150, object 2; 03 is the group, and Data 02 is the middle of its three bulbs.
    // The light is still set when the link ends, which brings out the last event.
    h.stand_in.receive(from_hex("08 3C 00 00 05 96 03 02"), 60);
    h.stand_in.link_lost(70, "the add-on closed the link");
    EXPECT_EQ(h.events, (std::vector<std::string>{
                            "track lights: main \u25CF\u25CF\u25CF\u25CB",
                            "track lights: main \u25CB\u25CB\u25CB\u25CF",
                            "track lights: the simulator's own",
                            "track lights: layout 3: 2 \u25CB\u25CF\u25CB",
                            "link lost at 0.070 s: the add-on closed the link",
                            "track lights: given back to the simulator with the link",
                        }));
    EXPECT_TRUE(h.stand_in.screen().lights().controlled().empty());
    EXPECT_TRUE(h.stand_in.warnings().empty()) << h.stand_in.warnings()[0];
}

TEST(StandIn, APlayerJoinsAndTypesACommand) {
    Harness h;
    h.stand_in.connected(0);
    // join, say, shift_i and view return an empty optional on success and otherwise the reason as
    // text.
    ASSERT_FALSE(h.stand_in.join("Mara", 10).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    // IS_NCN: UCID 1, UName at 4 and PName at 28, 24 bytes each.
    Bytes ncn = padded("38 12 00 01 4D 61 72 61", 56);
    // PName starts at 28, after 4 header bytes and the 24 of UName, and holds the same letters.
    ncn[28] = 0x4D;
    ncn[29] = 0x61;
    ncn[30] = 0x72;
    ncn[31] = 0x61;
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(ncn));

    // TextStart 9 is 4 letters of the name, 3 for the blank, colon and blank, and 2 for ^L. Size
    // 0x18 is 24: 8 bytes before Msg, 13 of text and a zero byte make 22, rounded up to 24.
    ASSERT_FALSE(h.stand_in.say("Mara", "!luz", 20).has_value());
    ASSERT_EQ(h.sent.size(), 2u);
    // IS_MSO from UCID 1 as the simulator lays out a player's line: UserType 2
    // (the text begins with the prefix), TextStart 9, Msg "Mara : ^L!luz".
    EXPECT_EQ(to_hex(h.sent[1]), to_hex(from_hex("18 0B 00 00 01 00 02 09 4D 61 72 61 20 3A 20 5E 4C 21 6C 75 7A 00 00 00")));

    // An ordinary line: UserType 1.
    ASSERT_FALSE(h.stand_in.say("Mara", "hi", 30).has_value());
    ASSERT_EQ(h.sent.size(), 3u);
    // 11 bytes of text and the zero byte make 12, with no padding to add, so Size is 8 + 12 = 20,
    // 0x14.
    EXPECT_EQ(to_hex(h.sent[2]), to_hex(from_hex("14 0B 00 00 01 00 01 09 4D 61 72 61 20 3A 20 5E 4C 68 69 00")));
}

TEST(StandIn, PlayerActionsThatCannotBeDone) {
    Harness h;
    EXPECT_TRUE(h.stand_in.join("Mara", 0).has_value()) << "nobody connected yet";
    h.stand_in.connected(0);
    EXPECT_TRUE(h.stand_in.say("Nobody", "!r1", 0).has_value()) << "not joined";
    ASSERT_FALSE(h.stand_in.join("Mara", 0).has_value());
    EXPECT_TRUE(h.stand_in.join("Mara", 0).has_value()) << "joined twice";
    // The one packet is from the join that worked; a refused action sends nothing.
    EXPECT_EQ(h.sent.size(), 1u);
}

// Luis (connection 1) and Mara (2) have the welcome button; the host's
// screen has it too, sent to 255.
TEST(StandIn, ShiftIClearsTheScreenThenAsksForTheButtonsBack) {
    Harness h;
    h.stand_in.connected(0);
    ASSERT_FALSE(h.stand_in.join("Luis", 10).has_value());
    ASSERT_FALSE(h.stand_in.join("Mara", 20).has_value());
    // 0x32 and 0x33 are two ClickIDs, 50 and 51, so each screen gets two buttons: UCID 255 puts
    // them on those of Luis, Mara and the host alike.
    h.stand_in.receive(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00"), 30);
    h.stand_in.receive(from_hex("0C 2D 01 FF 33 00 10 00 44 00 41 0F"), 30);
    h.sent.clear();
    h.events.clear();

    ASSERT_FALSE(h.stand_in.shift_i("Luis", 40).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("08 2A 00 02 01 00 00 00"))) << "BFN_USER_CLEAR for connection 1";
    EXPECT_TRUE(h.stand_in.screen().buttons(1).empty());
    EXPECT_EQ(h.stand_in.screen().buttons(2).size(), 2u) << "Mara keeps hers";
    EXPECT_EQ(h.stand_in.screen().buttons(0).size(), 2u) << "and the host his";

    ASSERT_FALSE(h.stand_in.shift_i("Luis", 50).has_value());
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(to_hex(h.sent[1]), to_hex(from_hex("08 2A 00 03 01 00 00 00"))) << "BFN_REQUEST for connection 1";
    // The add-on's answer, for Luis alone.
    h.stand_in.receive(from_hex("10 2D 01 01 32 00 10 00 85 00 0B 07 5E 31 20 00"), 60);
    // The answer held one button, so Luis has 1 again, while Mara stays at 2 because the packet
    // named UCID 1.
    EXPECT_EQ(h.stand_in.screen().buttons(1).size(), 1u);
    EXPECT_EQ(h.stand_in.screen().buttons(2).size(), 2u);

    ASSERT_FALSE(h.stand_in.shift_i(HOST_NAME, 70).has_value());
    ASSERT_EQ(h.sent.size(), 3u);
    EXPECT_EQ(to_hex(h.sent[2]), to_hex(from_hex("08 2A 00 02 00 00 00 00"))) << "the host's own: UCID 0";
    EXPECT_TRUE(h.stand_in.screen().buttons(0).empty());

    EXPECT_EQ(h.events, (std::vector<std::string>{
                            "Luis presses Shift+I: 2 buttons leave Luis's screen, the add-on is told (BFN_USER_CLEAR)",
                            "Luis presses Shift+I: no buttons on Luis's screen, the add-on is asked for them "
                            "(BFN_REQUEST)",
                            "the host presses Shift+I: 2 buttons leave the host's screen, the add-on is told "
                            "(BFN_USER_CLEAR)"}));
    EXPECT_TRUE(h.stand_in.warnings().empty()) << "a button for one connection is no warning";
}

TEST(StandIn, ShiftIAndViewThatCannotBeDone) {
    Harness h;
    // Each refusal is tested once the one before it is out of the way: no link, then an unknown
    // name, then the reserved name, then muted.
    EXPECT_EQ(h.stand_in.shift_i(HOST_NAME, 0), "no add-on connected");
    h.stand_in.connected(0);
    EXPECT_EQ(h.stand_in.shift_i("Nobody", 0), "no player Nobody (join first, or host)");
    EXPECT_EQ(h.stand_in.view("Nobody", 0), "no player Nobody (join first, or host)");
    // HOST_NAME is taken, since a player called host could not be told from the host's own screen
    // in shift_i and view.
    EXPECT_EQ(h.stand_in.join(HOST_NAME, 0), "host names the host's own screen (view, shifti): choose another name");
    ASSERT_FALSE(h.stand_in.join("Mara", 0).has_value());
    h.stand_in.set_muted(true, 0);
    EXPECT_EQ(h.stand_in.shift_i("Mara", 0), "muted: nothing is sent (unmute first)");
    EXPECT_EQ(h.sent.size(), 1u) << "the join alone";
}

// Whose screen is shown: the host's until somebody joins, then the first
// player's, then the one named, until a new link takes the players away.
TEST(StandIn, TheViewShowsTheFirstPlayerUntilAnotherIsNamed) {
    Harness h;
    h.stand_in.connected(0);
    EXPECT_EQ(h.stand_in.viewed_name(), "host");
    EXPECT_EQ(h.stand_in.viewed_connection(), 0);
    // Connections are numbered from 1 in the order of joining, so Luis is 1 and Ana 2, although
    // Ana comes first by name.
    h.stand_in.join("Luis", 0);
    h.stand_in.join("Ana", 0);
    EXPECT_EQ(h.stand_in.viewed_name(), "Luis") << "the first who joined, not the first by name";
    EXPECT_EQ(h.stand_in.viewed_connection(), 1);
    ASSERT_FALSE(h.stand_in.view("Ana", 0).has_value());
    EXPECT_EQ(h.stand_in.viewed_name(), "Ana");
    EXPECT_EQ(h.stand_in.viewed_connection(), 2);
    EXPECT_EQ(h.events.back(), "the view shows Ana's screen");
    EXPECT_TRUE(h.stand_in.view("Nobody", 0).has_value());
    EXPECT_EQ(h.stand_in.viewed_name(), "Ana") << "a refused view changes nothing";
    ASSERT_FALSE(h.stand_in.view(HOST_NAME, 0).has_value());
    EXPECT_EQ(h.stand_in.viewed_connection(), 0);
    EXPECT_EQ(h.events.back(), "the view shows the host's screen");
    // Ana is named again so that there is a choice for the new link to forget.
    h.stand_in.view("Ana", 0);
    h.stand_in.link_lost(100, "the add-on closed the link");
    h.stand_in.connected(200);
    EXPECT_EQ(h.stand_in.viewed_name(), "host") << "a new link starts without players";
    // The rule starts afresh: Mara is the first player of this link, so the view goes to her
    // without being asked.
    h.stand_in.join("Mara", 300);
    EXPECT_EQ(h.stand_in.viewed_name(), "Mara");
}

TEST(StandIn, RawChatLinesGoOutExactly) {
    Harness h;
    h.stand_in.connected(0);
    // Seven bytes: ^L, !, web and 0x95. say_raw adds neither name nor layout and takes TextStart 5
    // as given; with the zero byte Msg is 8 bytes, so Size is 8 + 8 = 16.
    ASSERT_FALSE(h.stand_in.say_raw(5, std::string("^L!web\x95", 7), 0).has_value());
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(to_hex(h.sent[0]), to_hex(from_hex("10 0B 00 00 00 00 01 05 5E 4C 21 77 65 62 95 00")));
}

TEST(StandIn, FillerPacketsEverySecondSizedLikeCarInformation) {
    StandInOptions options;
    // Turns the keep-alives off, so the packets counted below are filler alone.
    options.keepalive_every = 0;
    options.car_info = true;
    Harness h(options);
    h.stand_in.connected(0);
    // Ticks every 100 ms to show that the filler goes by the clock and not by the tick: 31 ticks
    // give 3 packets, and none at 0.
    for (Millis t = 0; t <= 3000; t += 100) h.stand_in.tick(t);
    ASSERT_EQ(h.sent.size(), 3u) << "at 1, 2 and 3 s";
    // 4 + 28 = 32 with nobody joined yet, so a packet without players still carries one record.
    EXPECT_EQ(h.sent[0].size(), 32u) << "one car's record after the 4-byte header";
    EXPECT_EQ(h.sent[0][0], 32);
    EXPECT_EQ(h.sent[0][1], 38);
    h.stand_in.join("Ana", 3000);
    h.stand_in.join("Ben", 3000);
    h.stand_in.tick(4000);
    // The two joins sent packets of their own, so the filler is found as the last packet and not
    // by a fixed index.
    EXPECT_EQ(h.sent.back()[0], 4 + 28 * 2) << "two cars";
    h.stand_in.set_car_info(false, 4000);
    const std::size_t count = h.sent.size();
    h.stand_in.tick(9000);
    EXPECT_EQ(h.sent.size(), count);
}

struct LayoutCase {
    // {name} and {text} are replaced; the rest of the layout is copied as it stands, its colour
    // codes included.
    const char* layout;
    const char* name;
    const char* msg;
    // Byte offset in msg at which the typed text begins. With no {text} in the layout it is the
    // length of msg, as in the last row: 13.
    int text_start;
    const char* why;
};

TEST(ChatLayout, PlacesNameAndText) {
    // A colour code, a caret and a digit, leaves the name, but pairs are read from the left: in
    // ^^1x the two carets are one escape, so the 1 is plain text. The name made of ^E, 0xA3 and
    // ukasz is 8 bytes long, and 5 for the blanks, the colon and ^L give TextStart 13.
    const LayoutCase cases[] = {
        {SIMULATOR_SAY_LAYOUT, "Mara", "Mara : ^L!luz", 9, "the default: the simulator's player line"},
        {SIMULATOR_SAY_LAYOUT, "Luis", "Luis : ^L!luz", 9, "a capital L in the name stays"},
        {SIMULATOR_SAY_LAYOUT, "^1Lu^7is", "Luis : ^L!luz", 9, "colour codes leave the name"},
        {SIMULATOR_SAY_LAYOUT, "^E\xA3ukasz", "^E\xA3ukasz : ^L!luz", 13, "a code-page escape stays"},
        {SIMULATOR_SAY_LAYOUT, "Bob^^", "Bob^^ : ^L!luz", 10, "an escaped caret stays"},
        {SIMULATOR_SAY_LAYOUT, "^^1x", "^^1x : ^L!luz", 9, "the 1 after an escaped caret is no colour code"},
        {SIMULATOR_SAY_LAYOUT, "Ana!", "Ana! : ^L!luz", 9, "a ! in the name stays"},
        {"^8{text}", "Mara", "^8!luz", 2, "the old layout, without the name"},
        {"{name} ^8{text}", "Mara", "Mara ^8!luz", 7, "name and text"},
        {"^7{name}^8: {text}", "Mara", "^7Mara^8: !luz", 10, "the layout's own colour codes stay"},
        {"{text}", "Mara", "!luz", 0, "the text alone"},
        {"{name}: no text", "Mara", "Mara: no text", 13, "no text: TextStart at the end"},
    };
    for (const auto& c : cases) {
        const ChatLayout line = lay_out_chat(c.layout, c.name, "!luz");
        EXPECT_EQ(line.msg, c.msg) << c.layout << " with " << c.name << ": " << c.why;
        EXPECT_EQ(line.text_start, c.text_start) << c.layout << " with " << c.name << ": " << c.why;
    }
}

TEST(ChatLayout, UserTypeTellsPrefixedLinesApart) {
    EXPECT_EQ(user_type_of("!luz"), 2) << "a line that begins with the command prefix";
    // The prefix counts at the very start alone, so a ! later in the line changes nothing.
    EXPECT_EQ(user_type_of("hello !luz"), 1) << "an ordinary line, whatever follows";
    EXPECT_EQ(user_type_of(""), 1) << "an empty line";
}

struct CommandCase {
    const char* line;
    bool ok;
    // Compared when a command was parsed; in the rows marked bad it plays no part, so dance can
    // carry Quit.
    Command::Kind kind;
    const char* why;
};

TEST(Commands, ParsesEachLine) {
    // mute and unmute share the kind Mute. ClickID 240 and TextStart 256 are each one past the
    // last value that is taken.
    const CommandCase cases[] = {
        {"join Mara", true, Command::Kind::Join, "a name"},
        {"say Mara !luz now", true, Command::Kind::Say, "the rest of the line is the text"},
        {"sayraw 2 ^L!luz", true, Command::Kind::SayRaw, "escaped text"},
        {"sayraw 0 hex:5E4C216C757A", true, Command::Kind::SayRaw, "hex bytes"},
        {"wait 1500", true, Command::Kind::Wait, "milliseconds"},
        {"snapshot out.svg", true, Command::Kind::Snapshot, "a file"},
        {"shifti Luis", true, Command::Kind::ShiftI, "a name"},
        {"shifti", false, Command::Kind::ShiftI, "bad: no name"},
        {"shifti Luis Mara", false, Command::Kind::ShiftI, "bad: two names"},
        {"view Mara", true, Command::Kind::View, "a name"},
        {"view host", true, Command::Kind::View, "the host's own screen"},
        {"view", false, Command::Kind::View, "bad: no name"},
        {"keepalive", true, Command::Kind::Keepalive, "no argument"},
        {"carinfo on", true, Command::Kind::CarInfo, "on or off"},
        {"mute", true, Command::Kind::Mute, "no argument"},
        {"unmute", true, Command::Kind::Mute, "no argument"},
        {"mute now", false, Command::Kind::Mute, "bad: mute takes nothing"},
        {"quit", true, Command::Kind::Quit, "no argument"},
        {"join", false, Command::Kind::Join, "bad: no name"},
        {"join Mara Ana", false, Command::Kind::Join, "bad: two names"},
        {"join Mara admin", true, Command::Kind::Join, "an admin's connection"},
        {"join Mara admin now", false, Command::Kind::Join, "bad: more after admin"},
        {"present Ana", true, Command::Kind::Present, "a connection already there"},
        {"present Ana admin", true, Command::Kind::Present, "an admin already there"},
        {"present", false, Command::Kind::Present, "bad: no name"},
        {"leave Mara", true, Command::Kind::Leave, "a name"},
        {"leave", false, Command::Kind::Leave, "bad: no name"},
        {"leave Mara Ana", false, Command::Kind::Leave, "bad: two names"},
        {"expect chat Mara shows Welcome to", true, Command::Kind::Expect, "a line in Mara's chat"},
        {"expect chat Mara lacks !luz", true, Command::Kind::Expect, "no such line"},
        {"expect chat Mara sees !luz", false, Command::Kind::Expect, "bad: shows or lacks"},
        {"expect chat Mara shows", false, Command::Kind::Expect, "bad: no text"},
        {"expect button host 54 shown", true, Command::Kind::Expect, "a button on the host's screen"},
        {"expect button Mara 2 absent", true, Command::Kind::Expect, "no such button"},
        {"expect button Mara 240 shown", false, Command::Kind::Expect, "bad: no ClickID past 239"},
        {"expect button Mara 2 gone", false, Command::Kind::Expect, "bad: shown or absent"},
        {"expect button Mara 2 shown now", false, Command::Kind::Expect, "bad: more after the state"},
        {"wait soon", false, Command::Kind::Wait, "bad: not a number"},
        {"sayraw 256 x", false, Command::Kind::SayRaw, "bad: TextStart is one byte"},
        {"sayraw 1 hex:5E4", false, Command::Kind::SayRaw, "bad: odd hex digits"},
        {"sayraw 1 a\\q", false, Command::Kind::SayRaw, "bad: unknown escape"},
        {"carinfo maybe", false, Command::Kind::CarInfo, "bad: neither on nor off"},
        {"expect lights main green", true, Command::Kind::Expect, "which lights and what they show"},
        {"expect lights all simulator", true, Command::Kind::Expect, "every light given back"},
        {"expect lights", false, Command::Kind::Expect, "bad: nothing to expect"},
        {"expect main green", false, Command::Kind::Expect, "bad: lights must be named"},
        {"dance", false, Command::Kind::Quit, "bad: no such command"},
    };
    for (const auto& c : cases) {
        const ParsedLine parsed = parse_command(c.line);
        // A refused line gives an error and no command, an accepted one the reverse; both are
        // checked so that a half-set result does not pass.
        EXPECT_EQ(parsed.command.has_value(), c.ok) << c.why << ": " << c.line;
        EXPECT_EQ(parsed.error.empty(), c.ok) << c.why << ": " << c.line;
        if (parsed.command) {
            EXPECT_EQ(parsed.command->kind, c.kind) << c.why;
        }
    }
    // One blank after the name is the separator; the second one and those between the words belong
    // to the text.
    EXPECT_EQ(parse_command("say Mara  two  spaces").command->text, " two  spaces");
    EXPECT_EQ(parse_command("shifti Luis").command->name, "Luis");
    EXPECT_EQ(parse_command("view Mara").command->name, "Mara");
    EXPECT_EQ(parse_command("sayraw 2 ^L\\x95\\\\").command->text, "^L\x95\\");
    EXPECT_EQ(parse_command("sayraw 0 hex:5E 4C 21").command->text, "^L!");
    // A comment gives neither a command nor an error, so a caller must not take a missing command
    // for a failure.
    EXPECT_FALSE(parse_command("  # a comment").command.has_value());
    EXPECT_TRUE(parse_command("  # a comment").error.empty());
}

// Written out by hand: the line is read by people, at the prompt and in the
// error of a command the stand-in does not know.
TEST(Commands, HelpListsThePromptsCommandsOnOneLine) {
    const std::string line =
        "join NAME [admin] | present NAME [admin] | leave NAME | say NAME TEXT | sayraw START BYTES | shifti NAME | "
        "view NAME | drive NAME | spectate NAME | go NAME | halt NAME | snapshot FILE | keepalive | carinfo on|off | "
        "mute | unmute | quit";
    EXPECT_EQ(COMMAND_HELP, line) << "wait and at are for scripts only, and help does not list itself";
    // The error for an unknown command carries the same help line, so a change of the help shows
    // in both places.
    EXPECT_EQ(parse_command("dance").error, "unknown command \"dance\" (" + line + ")");
}

TEST(Commands, AScriptStopsAtItsFirstBadLine) {
    const ParsedScript good = parse_script("# demo\njoin Mara\r\n\nwait 100\nsay Mara hi\n");
    ASSERT_TRUE(good.error.empty()) << good.error;
    ASSERT_EQ(good.commands.size(), 3u);
    EXPECT_EQ(good.commands[0].name, "Mara") << "a CR before the LF is no part of the name";
    EXPECT_EQ(good.commands[2].line, 5);
    const ParsedScript bad = parse_script("join Mara\nwait x\nquit\n");
    // rfind from position 0 can match at the start alone, so this asks whether the error begins
    // with the number of the bad line.
    EXPECT_EQ(bad.error.rfind("line 2: ", 0), 0u) << bad.error;
    EXPECT_TRUE(bad.commands.empty());
}

TEST(SettingsCopy, PointsHostAndPortAtTheStandIn) {
    EXPECT_EQ(pointed_at_stand_in("label\nexample.net\nx\ny\n29999\nrest\n", 4567),
              "label\n127.0.0.1\nx\ny\n4567\nrest\n");
    // The last line, d, has no line end and is given CR LF, the ending that the rest of the file
    // uses.
    EXPECT_EQ(pointed_at_stand_in("a\r\nhost\r\nb\r\nc\r\n1\r\nd", 80), "a\r\n127.0.0.1\r\nb\r\nc\r\n80\r\nd\r\n")
        << "CR LF line ends are kept";
    EXPECT_EQ(pointed_at_stand_in("", 1), "\n127.0.0.1\n\n\n1\n") << "a short file grows to the port line";
}

}  // namespace

namespace {

struct OptionsCase {
    std::vector<std::string> args;
    bool ok;
    const char* why;
};

TEST(Options, ReadsTheCommandLine) {
    // The --admin rows stand on both sides of the limit: 16 characters pass and 17 fail. 65536 is
    // one past the largest port, and --run needs --settings beside it.
    const OptionsCase cases[] = {
        {{}, true, "nothing: listen on the default port"},
        {{"--port", "0", "--script", "s", "--snapshot", "1500:a.svg", "--snapshot", "0:b.png"}, true, "repeatable pictures"},
        {{"--run", "build/vistrelle", "--settings", "x.tovek"}, true, "the add-on and its settings"},
        {{"--run", "build/vistrelle"}, false, "bad: --run without --settings"},
        {{"--port", "65536"}, false, "bad: port out of range"},
        {{"--port"}, false, "bad: value missing"},
        {{"--snapshot", "soon:a.svg"}, false, "bad: time not a number"},
        {{"--snapshot", "100:"}, false, "bad: no file"},
        {{"--keepalive", "-1"}, false, "bad: negative seconds"},
        {{"--frobnicate"}, false, "bad: unknown option"},
        {{"--admin", "0123456789abcdef"}, true, "16 characters fill the Admin field"},
        {{"--admin", "0123456789abcdefg"}, false, "bad: 17 characters never arrive whole"},
        {{"--admin"}, false, "bad: no password"},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = parse_options(c.args, false);
        EXPECT_EQ(parsed.error.empty(), c.ok) << c.why << ": " << parsed.error;
    }
}

// Every command, each with its help in the options' column.
TEST(Options, UsageEndsWithEveryCommandAndItsHelp) {
    // Starts with the last option line, so the comparison also shows that the commands follow
    // directly after the options.
    const std::string commands =
        "  --view / --no-view    the live terminal view (default: when on a terminal)\n"
        "Commands, at the prompt or one a line in a script:\n"
        "  join NAME [admin]     a new connection with player name NAME (admin: an admin's)\n"
        "  present NAME [admin]  a connection there before the add-on came: no IS_NCN now\n"
        "  leave NAME            NAME's connection leaves the server (IS_CNL)\n"
        "  say NAME TEXT         NAME types TEXT in chat (the rest of the line)\n"
        "  sayraw START BYTES    TextStart START, Msg exactly BYTES (\\xNN, or hex:5E4C)\n"
        "  shifti NAME           NAME presses Shift+I (host: the host)\n"
        "  view NAME             show NAME's screen here and in pictures (host: the host's)\n"
        "  drive NAME            NAME goes on the track with a new PLID (IS_NPL)\n"
        "  spectate NAME         NAME leaves the track (IS_PLL)\n"
        "  go NAME               NAME's car moves off (IS_CSC CSC_START)\n"
        "  halt NAME             NAME's car stops (IS_CSC CSC_STOP)\n"
        "  wait MS               (scripts) go on MS milliseconds later\n"
        "  at LAMP[+SEC] CMD     (scripts) CMD SEC seconds after the light's LAMP, red or green, is lit\n"
        "  expect lights|chat|button ... (scripts) fail unless the lights, a chat or a button show it\n"
        "  snapshot FILE         write the screen shown as SVG (FILE.png: also a PNG)\n"
        "  keepalive             send a keep-alive now\n"
        "  carinfo on|off        filler car-information packets every second\n"
        "  mute                  send nothing, keep-alives included; the link stays open\n"
        "  unmute                send again, first a version reply held back meanwhile\n"
        "  quit                  end the run\n"
        "  help                  the commands on one line (also ?)\n";
    // The usage is checked at both ends, its first line here and its tail below, so the options in
    // between, but for the last, can change without touching this test.
    EXPECT_EQ(USAGE.rfind("usage: simhost [options]\n", 0), 0u);
    // Without this stop, a usage shorter than commands would make the subtraction wrap around to a
    // huge position, and substr would throw.
    ASSERT_GT(USAGE.size(), commands.size());
    EXPECT_EQ(USAGE.substr(USAGE.size() - commands.size()), commands);
}

TEST(Options, DefaultsFollowTheMode) {
    const ParsedOptions plain = parse_options({}, true);
    EXPECT_EQ(plain.config.port, 29999);
    EXPECT_TRUE(plain.config.view) << "on a terminal the view is on";
    EXPECT_EQ(plain.config.connect_limit, 0) << "waits for the add-on for ever";
    // The interval is kept in milliseconds while --keepalive takes seconds: the default is 30 s,
    // and the 5 given below becomes 5000.
    EXPECT_EQ(plain.config.stand_in.keepalive_every, 30000);

    // Parsed as on a terminal, where the view would be on, so that --no-view has a default to
    // overrule.
    const ParsedOptions run = parse_options({"--run", "p", "--settings", "s", "--no-view", "--keepalive", "5"}, true);
    EXPECT_EQ(run.config.port, 0) << "an add-on started here follows whatever port is free";
    EXPECT_FALSE(run.config.view);
    // An add-on started by --run has to connect within 30 seconds; the 0 in plain means no limit.
    EXPECT_EQ(run.config.connect_limit, 30000);
    EXPECT_EQ(run.config.stand_in.keepalive_every, 5000);

    // Here --port overrules the 0 that --run brings, and false for the terminal turns the view off
    // without --no-view.
    const ParsedOptions pinned = parse_options({"--run", "p", "--settings", "s", "--port", "4000"}, false);
    EXPECT_EQ(pinned.config.port, 4000);
    EXPECT_FALSE(pinned.config.view) << "not a terminal";

    EXPECT_FALSE(plain.config.stand_in.admin_password.has_value()) << "any admin password is accepted";
    const ParsedOptions admin = parse_options({"--admin", "s3cret"}, false);
    EXPECT_EQ(admin.config.stand_in.admin_password, std::optional<std::string>("s3cret"));

    const ParsedOptions snap = parse_options({"--snapshot", "1500:a.svg"}, false);
    ASSERT_EQ(snap.config.snapshots.size(), 1u);
    EXPECT_EQ(snap.config.snapshots[0].first, 1500);
    EXPECT_EQ(snap.config.snapshots[0].second, "a.svg");
}

}  // namespace
