// The welcome panel: what a new connection makes the add-on send, recorded
// as the bytes that go on the wire.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recording_sink.h"
#include "settings.h"
#include "sim_peer.h"
#include "welcome_panel.h"

namespace {

// 56 characters, which with the 4-byte header leaves 8 of a packet's 68 bytes over. The first test
// checks those 8 as well.
const std::string SEPARATOR = "/msg ^3>>^7-----------------------------------------^3<<";
const std::string COMMANDS = "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0";

// Zeroing the whole field comes first: the copy brings no zero byte of its own, and a shorter
// value would otherwise keep the tail of the one before. A failed ASSERT leaves just this
// function, so the test calling it goes on with the field unchanged.
void set(SettingText& field, const std::string& value) {
    ASSERT_LE(value.size(), SETTING_MAX_LEN);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, value.data(), value.size());
}

// "0123456789abcdef..." repeated: where a cut falls shows in the text.
std::string pattern(std::size_t n) {
    // 36 different characters, so the text repeats only after 36 places. pattern(39) ends in
    // "012"; cut to 38 it must end in "01", and losing one character too many would show.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += digits[i % 36];
    return s;
}

// The characters alone, without a closing zero byte.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Starts after the 4 header bytes and stops at the first zero or at the end of the packet, so a
// record without a zero byte is not read past its end.
std::string msg_text(const Bytes& mst) {
    std::string text;
    for (std::size_t i = 4; i < mst.size() && mst[i] != 0; ++i) text += static_cast<char>(mst[i]);
    return text;
}

// The twelve panel buttons with the fixture's settings, for every connection
// (UCID FF, the fourth byte).
const char* const PANEL_BUTTONS[] = {
    "10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00",              // 50, right frame
    "0C 2D 01 FF 33 00 10 00 44 00 41 0F",                          // 51, centre frame
    "0C 2D 01 FF 34 00 10 00 44 00 41 0F",                          // 52
    "0C 2D 01 FF 35 00 20 00 45 01 3F 0D",                          // 53, centre inside
    "14 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37 56 69 73 00 00 00",  // 54, "^7Vis"
    "10 2D 01 FF 37 00 10 00 39 00 0B 07 5E 31 20 00",              // 55, left frame
    "10 2D 01 FF 38 00 10 00 39 00 0B 07 5E 31 20 00",              // 56
    "10 2D 01 FF 39 00 20 00 3A 01 09 05 5E 37 20 00",              // 57, "^7 "
    "10 2D 01 FF 3A 00 10 00 85 00 0B 07 5E 31 20 00",              // 58, right frame
    "10 2D 01 FF 3B 00 20 00 3A 01 09 05 5E 37 4C 31",              // 59, "^7L1"
    "10 2D 01 FF 3C 00 20 00 86 01 09 05 5E 31 20 00",              // 60, right inside
    "14 2D 01 FF 3D 00 20 00 86 01 09 05 5E 37 52 69 67 68 74 00",  // 61, "^7Right"
};

// An IS_MST as the simulator receives it: the 4-byte header, the line, its
// zero byte. Bytes after the zero are not compared: the record is reused.
void expect_chat_line(const Bytes& packet, const std::string& text) {
    // An ASSERT, because the checks below index into the packet: they rely on its having all 68
    // bytes.
    ASSERT_EQ(packet.size(), 68u);
    // 68 bytes less the header leave 64 for the text, one of them for the zero byte. With at most
    // 63 characters the last index used below is 4 + 63 = 67.
    ASSERT_LE(text.size(), 63u);
    EXPECT_EQ(to_hex(Bytes(packet.begin(), packet.begin() + 4)), to_hex(from_hex("44 0D 00 00")));
    EXPECT_EQ(msg_text(packet), text);
    EXPECT_EQ(packet[4 + text.size()], 0);
}

// Each test gets a new object of this class, with its own settings and an empty sink, so no test
// sees what another changed or sent.
class WelcomePanel : public ::testing::Test {
protected:
    void SetUp() override { use_default_settings(); }

    // Also called inside the loops of the table tests, to undo the one setting that the previous
    // row changed. The assignment clears every field, including those not set here.
    void use_default_settings() {
        settings = Settings{};
        set(settings.server_name, "Vis");
        set(settings.panel_text_a, "L1");
        set(settings.panel_text_b, "Right");
        set(settings.facebook_text, "fb/vis");
        set(settings.welcome_extra_text, "Drive fair");
    }

    // Runs the reaction on `ncn`, read in place in a buffer whose bytes past
    // its Size are `stale`'s, as the reader's buffer holds what came before;
    // returns what the reaction sent.
    std::vector<Bytes> panel_for(const Bytes& ncn, const Bytes& stale = {}) {
        // The order matters: the stale bytes go in first, the buffer is then brought to its full
        // 255 bytes, and the packet is copied over the front last. What lies beyond the packet is
        // therefore stale data, or zeros where there was none.
        Bytes buffer = stale;
        buffer.resize(255, 0);
        std::copy(ncn.begin(), ncn.end(), buffer.begin());
        // The view's length is the packet's own first byte, not the size of the buffer, so the
        // code under test can tell where the packet ends though readable bytes follow.
        send_welcome_panel(PacketView{buffer.data(), ncn[0]}, settings, sink);
        // Handing the packets over also empties the sink, which is what lets a test call this
        // repeatedly and expect 18 packets each time.
        return sink.take();
    }

    Settings settings{};
    RecordingSink sink;
};

TEST_F(WelcomePanel, NamedConnectionGetsTwelveButtonsThenSixLines) {
    const auto packets = panel_for(sim_packets::ncn(3, "vis_user", "Player"));
    ASSERT_EQ(packets.size(), 18u);

    // The packets are compared by position, so this checks the order of sending as well: button
    // IDs 50 to 61 are the bytes 32 to 3D in the table.
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(to_hex(packets[i]), to_hex(from_hex(PANEL_BUTTONS[i]))) << "button " << 50 + i;
    }

    expect_chat_line(packets[12], SEPARATOR);
    expect_chat_line(packets[13], "/msg ^1>> ^7Welcome to ^3Vis");
    expect_chat_line(packets[14], COMMANDS);
    expect_chat_line(packets[15], "/msg ^1>> ^7Our facebook is: ^3fb/vis");
    expect_chat_line(packets[16], "/msg ^1>> ^7Drive fair");
    expect_chat_line(packets[17], SEPARATOR);
    // The first line goes out of a freshly zeroed record: zero bytes after it.
    EXPECT_EQ(to_hex(packets[12]),
              to_hex(concat(concat(from_hex("44 0D 00 00"), bytes_of(SEPARATOR)), Bytes(8, 0))));
}

TEST_F(WelcomePanel, NoPacketWithoutAPlayerName) {
    // A longer packet first leaves a non-zero byte at offset 28 of the current
    // packet, past the end of the short IS_NCN that follows it.
    const Bytes stale = sim_packets::filler(99, 56);
    // Guards the test itself. Were this byte zero, code that read past a packet of Size 28 would
    // find an empty name and pass for the wrong reason.
    ASSERT_NE(stale[28], 0);
    struct Case {
        Bytes ncn;
        const char* why;
    };
    // The name starts at offset 28, so a packet needs 29 bytes to hold any of it. 1C is 28: the 4
    // header bytes and 24 letters, all of them before the name.
    const Case cases[] = {
        {sim_packets::ncn(4, "someone", ""), "empty player name"},
        {concat(from_hex("1C 12 00 04"), Bytes(24, 0x41)), "Size 28 ends just before PName"},
        {from_hex("04 12 00 04"), "header alone"},
    };
    for (const auto& c : cases) {
        // The view takes its length from the Size byte, so a row whose Size differed from its real
        // length would test something other than what it says.
        ASSERT_EQ(c.ncn[0], c.ncn.size()) << c.why;
        EXPECT_TRUE(panel_for(c.ncn, stale).empty()) << c.why;
    }
}

TEST_F(WelcomePanel, NoPacketWithoutAPacket) {
    // A default view stands for there being no packet at all: the call must return without looking
    // for a Size or a name.
    send_welcome_panel(PacketView{}, settings, sink);
    EXPECT_TRUE(sink.sent().empty());
}

TEST_F(WelcomePanel, PacketEndingRightAfterTheNamesFirstByteIsEnough) {
    // 1D is 29, the 4 header bytes and 25 more, so offset 28 is the last byte of the packet. It is
    // the counterpart of the Size 28 row above: one byte of name decides between nothing and 18
    // packets.
    Bytes ncn = concat(from_hex("1D 12 00 04"), Bytes(25, 0));
    ncn[28] = 'P';
    EXPECT_EQ(panel_for(ncn).size(), 18u);
}

TEST_F(WelcomePanel, ButtonsGoToAllConnectionsWhoeverJoined) {
    const auto reference = panel_for(sim_packets::ncn(0, "first", "First"));
    ASSERT_EQ(reference.size(), 18u);
    // The values include both ends of the byte's range. 255 is also the FF that addresses every
    // connection.
    for (std::uint8_t ucid : {1, 9, 254, 255}) {
        const auto packets = panel_for(sim_packets::ncn(ucid, "other", "Other"));
        ASSERT_EQ(packets.size(), 18u) << "UCID " << int(ucid);
        for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(packets[i][3], 0xFF) << "UCID " << int(ucid);
        // Compares all 18 packets, so the chat lines must not depend on who joined either.
        EXPECT_EQ(packets, reference) << "UCID " << int(ucid);
    }
}

TEST_F(WelcomePanel, SettingTextsInTheButtons) {
    struct Case {
        // A pointer to member, so that a row can say which setting it changes.
        SettingText Settings::*field;
        std::string value;
        std::size_t index;  // in the order sent
        Bytes wire;
        const char* why;
    };
    // Each Size is 12 bytes before the text plus the text with its "^7", rounded up to a multiple
    // of 4. "^7ABC" has 5 characters, which take 8: 12 + 8 = 20, or 14 in hex. The longest has
    // 101, which take 104: 12 + 104 = 116, or 74.
    const Case cases[] = {
        {&Settings::panel_text_a, "", 9, from_hex("10 2D 01 FF 3B 00 20 00 3A 01 09 05 5E 37 00 00"),
         "empty text: \"^7\" alone, padded to 16"},
        {&Settings::panel_text_b, "", 11, from_hex("10 2D 01 FF 3D 00 20 00 86 01 09 05 5E 37 00 00"),
         "empty text: \"^7\" alone, padded to 16"},
        {&Settings::server_name, "AB", 4, from_hex("10 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37 41 42"),
         "four characters of text: Size 16 and no zero byte after them"},
        {&Settings::server_name, "ABC", 4,
         from_hex("14 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37 41 42 43 00 00 00"), "five characters: Size 20"},
        {&Settings::server_name, "5%s", 4,
         from_hex("14 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37 35 25 73 00 00 00"), "a percent sign is plain text"},
        {&Settings::server_name, std::string(99, 'x'), 4,
         concat(concat(from_hex("74 2D 01 FF 36 00 20 00 45 01 3F 0D 5E 37"), Bytes(99, 'x')), Bytes(3, 0)),
         "longest setting: 101 characters, Size 116"},
    };
    for (const auto& c : cases) {
        use_default_settings();
        set(settings.*c.field, c.value);
        const auto packets = panel_for(sim_packets::ncn(2, "u", "p"));
        ASSERT_EQ(packets.size(), 18u) << c.why;
        EXPECT_EQ(to_hex(packets[c.index]), to_hex(c.wire)) << c.why;
    }
}

TEST_F(WelcomePanel, LongSettingsAreCutInTheirLines) {
    struct Case {
        SettingText Settings::*field;
        // The length of the text put into the setting; `kept` is how much of it must arrive in the
        // line.
        std::size_t length;
        std::size_t index;  // in the order sent
        std::string head;
        std::size_t kept;
        const char* why;
    };
    // The heads have 25, 31 and 12 characters. A line holds 63, which leaves 38, 32 and 51 for the
    // setting: the values of `kept` in the rows that fill or overrun the line.
    const std::string welcome = "/msg ^1>> ^7Welcome to ^3";
    const std::string facebook = "/msg ^1>> ^7Our facebook is: ^3";
    const std::string extra = "/msg ^1>> ^7";
    const Case cases[] = {
        {&Settings::server_name, 38, 13, welcome, 38, "fills the line exactly"},
        {&Settings::server_name, 39, 13, welcome, 38, "one too many: the last is dropped"},
        {&Settings::server_name, 99, 13, welcome, 38, "longest setting"},
        {&Settings::facebook_text, 32, 15, facebook, 32, "fills the line exactly"},
        {&Settings::facebook_text, 33, 15, facebook, 32, "one too many"},
        {&Settings::welcome_extra_text, 51, 16, extra, 51, "fills the line exactly"},
        {&Settings::welcome_extra_text, 99, 16, extra, 51, "longest setting"},
        {&Settings::welcome_extra_text, 0, 16, extra, 0, "empty: the head alone"},
    };
    for (const auto& c : cases) {
        use_default_settings();
        set(settings.*c.field, pattern(c.length));
        const auto packets = panel_for(sim_packets::ncn(2, "u", "p"));
        ASSERT_EQ(packets.size(), 18u) << c.why;
        // Adds the row's reason to failures inside expect_chat_line(), which has no message of its
        // own.
        SCOPED_TRACE(c.why);
        expect_chat_line(packets[c.index], c.head + pattern(c.kept));
        // The last line is sent after the cut one and is shorter, so this also shows that its zero
        // byte ends it before any tail left in the reused record.
        expect_chat_line(packets[17], SEPARATOR);
    }
}

// Shift+I: IS_BFN as the simulator sends it, Size 8, Type 42, ReqI 0, then
// SubT, UCID, ClickID, ClickMax, Inst.
struct ButtonRequestCase {
    const char* bfn;
    const char* ucid;  // of the panel sent back, or nullptr for nothing
    const char* why;
};

TEST_F(WelcomePanel, AShiftIRequestGetsThePanelBackOnThatScreenAlone) {
    // The first three rows differ in the UCID they name, so an answer sent to a fixed connection
    // would fail. The row of Size 5 and the one of Size 4 lie on either side of the shortest
    // packet that can be answered.
    const ButtonRequestCase cases[] = {
        {"08 2A 00 03 07 00 00 00", "07", "BFN_REQUEST from connection 7: its panel, to it alone"},
        {"08 2A 00 03 00 00 00 00", "00", "the host's own screen is answered the same way"},
        {"08 2A 00 03 FE 3D 0A 01", "FE", "ClickID, ClickMax and Inst change nothing"},
        {"05 2A 00 03 09", "09", "a packet ending right after its UCID is enough"},
        {"08 2A 00 02 07 00 00 00", nullptr, "BFN_USER_CLEAR: the player cleared the buttons; nothing is sent"},
        {"08 2A 00 00 07 32 00 00", nullptr, "a deletion (SubT 0) gets nothing"},
        {"08 2A 00 01 07 32 00 00", nullptr, "SubT 1 gets nothing"},
        {"04 2A 00 03", nullptr, "too short to hold a UCID"},
        {"08 12 00 03 07 00 00 00", nullptr, "not an IS_BFN"},
    };
    for (const auto& c : cases) {
        const Bytes bfn = from_hex(c.bfn);
        Bytes buffer = bfn;
        // The filler is a plausible UCID on purpose: if the row of 4 bytes were read one byte too
        // far, it would look like a request from connection 7 and bring up a panel.
        buffer.resize(16, 0x07);  // bytes past the Size are never read
        answer_button_request(PacketView{buffer.data(), bfn[0]}, settings, sink);
        const auto packets = sink.take();
        if (c.ucid == nullptr) {
            EXPECT_TRUE(packets.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(packets.size(), 12u) << c.why << ": the twelve buttons and no chat line";
        for (std::size_t i = 0; i < 12; ++i) {
            Bytes want = from_hex(PANEL_BUTTONS[i]);
            // Only the fourth byte may differ from the panel sent to everyone; the other bytes are
            // compared with the same table, so the two ways of sending cannot drift apart
            // unnoticed.
            want[3] = from_hex(c.ucid)[0];
            EXPECT_EQ(to_hex(packets[i]), to_hex(want)) << c.why << ", button " << 50 + i;
        }
    }
    // The sink was emptied for the last row, so anything found now could come only from this call.
    answer_button_request(PacketView{}, settings, sink);
    EXPECT_TRUE(sink.take().empty()) << "no packet";
}

}  // namespace
