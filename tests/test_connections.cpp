// Who may start the light: the table of connections learnt from IS_NCN and
// IS_CNL, the one TINY_NCN that asks for those already there, the line to a
// player alone (IS_MTC), and "!luz" kept for the server's admins with
// `light_from = admins`. Packets go in and come out as hex written from the
// layouts: IS_NCN with ReqI at byte 2, UCID at 3, PName at 28 and Admin at
// 52; IS_CNL with UCID at 3; IS_MSO with UCID at 4 and TextStart at 7.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "connections.h"
#include "dispatch.h"
#include "hex.h"
#include "pause_recording_clock.h"
#include "player_line.h"
#include "recording_sink.h"

namespace {

// An IS_NCN of 56 bytes as the simulator sends it: Size 56, type 18.
Bytes ncn(std::uint8_t reqi, std::uint8_t ucid, const std::string& pname, std::uint8_t admin) {
    Bytes p(56, 0);
    p[0] = 0x38;
    p[1] = 0x12;
    p[2] = reqi;
    p[3] = ucid;
    const std::string uname = "user";
    std::copy(uname.begin(), uname.end(), p.begin() + 4);
    std::copy(pname.begin(), pname.end(), p.begin() + 28);
    p[52] = admin;
    return p;
}

// An IS_CNL: Size 8, type 19, UCID at byte 3 (then reason and total, not read).
Bytes cnl(std::uint8_t ucid) {
    Bytes p = from_hex("08 13 00 00 00 00 00 00");
    p[3] = ucid;
    return p;
}

// An IS_MSO from connection `ucid`, the text "^3!luz" (or another) with
// TextStart 2, zero bytes to a multiple of 4.
Bytes mso_from(std::uint8_t ucid, const std::string& text = "^3!luz") {
    Bytes p = {0, 0x0B, 0, 0, ucid, 0, 0, 2};
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    while (p.size() % 4 != 0) p.push_back(0);
    p[0] = static_cast<std::uint8_t>(p.size());
    return p;
}

// An IS_NCN of connection `ucid` cut to 52 bytes, Size 52: no Admin byte.
Bytes short_ncn(std::uint8_t ucid) {
    Bytes p = ncn(0, ucid, "Short", 1);
    p.resize(52);
    p[0] = 0x34;
    return p;
}

PacketView view(const Bytes& p) { return PacketView{p.data(), p.size()}; }

// The line to a player who is no admin, its text as players read it: 47
// characters and a zero byte, so Size 8 + 48 = 56 (38).
std::string refusal_to(std::uint8_t ucid) {
    Bytes p = from_hex("38 0E 00 00 00 00 00 00");
    p[4] = ucid;
    const std::string text = "^1Only the server's admins can start the light.";
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    return to_hex(p);
}

struct PlayerLineCase {
    std::size_t length;  // characters of 'a' asked for
    const char* header;  // the 8 bytes before the text
    std::size_t kept;    // characters sent
    std::size_t zeros;   // zero bytes after them
    const char* why;
};

TEST(PlayerLine, SizeCountsTheTextAndItsZeroByteToAMultipleOfFour) {
    const PlayerLineCase cases[] = {
        {0, "0C 0E 00 00 2A 00 00 00", 0, 4, "no text: its zero byte and three more"},
        {3, "0C 0E 00 00 2A 00 00 00", 3, 1, "3 characters and the zero byte fill one word: 12"},
        {4, "10 0E 00 00 2A 00 00 00", 4, 4, "4 characters need a word for the zero byte: 16"},
        {126, "88 0E 00 00 2A 00 00 00", 126, 2, "126 characters: 136, two zero bytes"},
        {127, "88 0E 00 00 2A 00 00 00", 127, 1, "127 characters, the most, and the zero byte: 136"},
        {200, "88 0E 00 00 2A 00 00 00", 127, 1, "a longer text is cut to 127 characters"},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'a');
        const IS_MTC mtc = make_player_line(42, text.c_str());
        RecordingSink sink;
        sink.write_packet(&mtc);
        Bytes expected = from_hex(c.header);
        expected.insert(expected.end(), c.kept, 'a');
        expected.insert(expected.end(), c.zeros, 0);
        ASSERT_EQ(sink.sent().size(), 1u);
        EXPECT_EQ(to_hex(sink.sent()[0]), to_hex(expected)) << c.why;
    }
}

struct AdminCase {
    std::uint8_t ucid;
    std::uint8_t admin;  // byte 52 of the IS_NCN
    bool is_admin;
    const char* why;
};

// Each row is one step on the same table, in order: the table keeps what
// earlier rows taught it.
TEST(ConnectionTable, LearnsEachConnectionFromItsIsNcnAndForgetsItAtItsIsCnl) {
    struct Step {
        Bytes packet;
        std::uint8_t ucid;
        bool is_admin;
        const char* why;
        Bytes beyond = {};  // what the buffer holds right past the packet's Size
    };
    const Step steps[] = {
        {{}, 5, false, "a connection never reported is no admin"},
        {{}, 0, true, "the host's own connection is an admin with nothing reported"},
        {ncn(0, 5, "Mara", 1), 5, true, "a new connection whose Admin byte is 1"},
        {ncn(0, 6, "Luis", 0), 6, false, "a new connection whose Admin byte is 0"},
        {ncn(0, 6, "Luis", 0), 5, true, "another connection's IS_NCN leaves it as it was"},
        {ncn(1, 7, "Ana", 1), 7, true, "an answer to the request: a connection from before the add-on, an admin"},
        {ncn(1, 8, "Bo", 0), 8, false, "an answer for a connection from before that is no admin"},
        {ncn(0, 9, "Eva", 2), 9, false, "only 1 in byte 52 says admin"},
        {cnl(5), 5, false, "a connection that left is forgotten"},
        {cnl(5), 7, true, "and only that one"},
        {from_hex("03 13 00"), 7, true, "an IS_CNL of 3 bytes holds no UCID: the 7 past its Size is not its own",
         {7}},
        {from_hex("03 12 00"), 7, true, "nor does an IS_NCN of 3 bytes", {7}},
        {ncn(0, 5, "Paolo", 0), 5, false, "a later connection with the same UCID starts as no admin"},
        {ncn(0, 7, "Ana", 0), 7, false, "the last IS_NCN of a connection says what it is"},
        {ncn(0, 0, "", 0), 0, true, "the host stays an admin whatever an IS_NCN says of it"},
        {cnl(0), 0, true, "and whatever an IS_CNL says"},
        {ncn(0, 255, "Max", 1), 255, true, "the highest UCID has its entry"},
        {short_ncn(10), 10, false,
         "an IS_NCN cut before byte 52 says no admin: the bytes past its Size are not its own", {1}},
        {from_hex("08 2A 00 03 07 00 00 00"), 7, false, "another type (IS_BFN of UCID 7) changes nothing"},
    };
    ConnectionTable table;
    for (const auto& step : steps) {
        Bytes buffer = step.packet;
        buffer.insert(buffer.end(), step.beyond.begin(), step.beyond.end());
        if (!step.packet.empty()) {
            const PacketView packet{buffer.data(), step.packet.size()};
            table.learn(packet);
            table.forget(packet);
        }
        EXPECT_EQ(table.is_admin(step.ucid), step.is_admin) << step.why;
    }
}

// The road from the socket's packets through dispatch to what "!luz" sends.
class AdminsOnlyLight : public ::testing::Test {
protected:
    // Feeds `before`, then the IS_MSO; what the IS_MSO alone brought.
    std::vector<Bytes> after(LightFrom light_from, const std::vector<Bytes>& before, const Bytes& mso) {
        settings.light_from = light_from;
        ConnectionTable connections;
        for (const Bytes& p : before) dispatch(view(p), settings, connections, sink, clock, [] { return 0; });
        sink.take();
        dispatch(view(mso), settings, connections, sink, clock, [] { return 0; });
        return sink.take();
    }

    Settings settings = [] {
        Settings s{};
        std::strcpy(s.light_message, "GO");
        std::strcpy(s.facebook_text, "FB");
        return s;
    }();
    RecordingSink sink;
    PauseRecordingClock clock;
};

// "light": the "/msg" line and the 27 packets of the light; else the one
// refusal, as hex.
std::string reaction(const std::vector<Bytes>& sent) {
    if (sent.size() == 28 && to_hex(Bytes(sent[0].begin(), sent[0].begin() + 11)) ==
                                 to_hex(from_hex("44 0D 00 00 2F 6D 73 67 20 47 4F")))  // "/msg GO"
        return "light";
    std::string shown;
    for (const Bytes& p : sent) shown += (shown.empty() ? "" : " | ") + to_hex(p);
    return shown.empty() ? "none" : shown;
}

struct LightCase {
    LightFrom light_from;
    std::vector<Bytes> before;
    std::uint8_t sender;
    std::string reaction;
    const char* why;
};

TEST_F(AdminsOnlyLight, OnlyAnAdminsLuzStartsTheLightAndAnyoneElseIsToldAlone) {
    const LightCase cases[] = {
        {LightFrom::anyone, {}, 5, "light", "anyone: a connection never reported starts it, as always"},
        {LightFrom::anyone, {ncn(0, 5, "Mara", 0)}, 5, "light", "anyone: no admin starts it too"},
        {LightFrom::admins, {}, 5, refusal_to(5), "admins: a connection never reported is no admin"},
        {LightFrom::admins, {ncn(0, 5, "Mara", 0)}, 5, refusal_to(5), "a player who is no admin: one line to him"},
        {LightFrom::admins, {ncn(0, 5, "Mara", 1)}, 5, "light", "an admin's !luz behaves as always"},
        {LightFrom::admins, {ncn(1, 5, "Mara", 1)}, 5, "light", "an admin there before the add-on, from the answer"},
        {LightFrom::admins, {ncn(1, 5, "Mara", 0)}, 5, refusal_to(5), "a player there before, no admin"},
        {LightFrom::admins, {ncn(0, 6, "Luis", 1)}, 5, refusal_to(5), "another connection's being admin counts not"},
        {LightFrom::admins, {ncn(0, 5, "Mara", 1), cnl(5)}, 5, refusal_to(5), "an admin who left is forgotten"},
        {LightFrom::admins, {ncn(0, 5, "Mara", 1), cnl(5), ncn(0, 5, "Paolo", 0)}, 5, refusal_to(5),
         "the next connection on that UCID is no admin"},
        {LightFrom::admins, {ncn(0, 5, "Mara", 1), cnl(5), ncn(0, 5, "Paolo", 1)}, 5, "light",
         "unless its own IS_NCN says admin"},
        {LightFrom::admins, {}, 0, "light", "the host's own connection, reported or not"},
        {LightFrom::admins, {ncn(0, 0, "", 0), cnl(0)}, 0, "light", "the host, whatever IS_NCN and IS_CNL say"},
        {LightFrom::admins, {ncn(0, 200, "Max", 0)}, 200, refusal_to(200), "the line goes to its sender"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reaction(after(c.light_from, c.before, mso_from(c.sender))), c.reaction) << c.why;
    }
    EXPECT_TRUE(clock.pauses.size() % 5 == 0 && !clock.pauses.empty()) << "every light ran whole";
}

// Every other command stays open to everyone, and its bytes are those of anyone.
TEST_F(AdminsOnlyLight, TheOtherCommandsStayOpenToEveryone) {
    for (const char* text : {"^3!fb", "^3!web", "^3!r1", "^3!r0"}) {
        const auto open = after(LightFrom::anyone, {}, mso_from(5, text));
        const auto kept = after(LightFrom::admins, {ncn(0, 5, "Mara", 0)}, mso_from(5, text));
        ASSERT_FALSE(open.empty()) << text;
        EXPECT_EQ(kept, open) << text << " from a player who is no admin";
    }
}

struct WelcomeCase {
    LightFrom light_from;
    Bytes packet;
    std::size_t sent;
    const char* why;
};

TEST_F(AdminsOnlyLight, AnswersToTheRequestBringNoWelcome) {
    const WelcomeCase cases[] = {
        {LightFrom::anyone, ncn(0, 5, "Mara", 0), 18, "anyone: a new connection, welcomed"},
        {LightFrom::anyone, ncn(1, 5, "Mara", 0), 18,
         "anyone: nothing was asked, so every IS_NCN is welcomed whatever its ReqI, as always"},
        {LightFrom::admins, ncn(0, 5, "Mara", 1), 18, "admins: a new connection, welcomed as always"},
        {LightFrom::admins, ncn(1, 5, "Mara", 1), 0, "admins: an answer is no new connection, no welcome"},
        {LightFrom::admins, ncn(7, 5, "Mara", 0), 0, "any ReqI but 0 is an answer"},
        {LightFrom::admins, ncn(0, 5, "", 0), 0, "an empty player name, as always"},
        {LightFrom::anyone, cnl(5), 0, "a connection that left: nothing sent"},
        {LightFrom::admins, cnl(5), 0, "nor with admins"},
    };
    for (const auto& c : cases) {
        settings.light_from = c.light_from;
        ConnectionTable connections;
        dispatch(view(c.packet), settings, connections, sink, clock, [] { return 0; });
        const auto sent = sink.take();
        EXPECT_EQ(sent.size(), c.sent) << c.why;
        if (c.sent == 18 && sent.size() == 18) {
            EXPECT_EQ(sent[0][4], 50) << c.why << ": the panel's first button";
        }
    }
}

}  // namespace
