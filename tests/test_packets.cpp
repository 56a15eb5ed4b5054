// Packet bytes as they go on the wire, checked against hex written from the
// layouts, never against our own structs.
#include <gtest/gtest.h>

#include <cstring>

#include "packets.h"
#include "sim_peer.h"

namespace {

struct SizeRuleCase {
    std::size_t text_len;
    int size;
    const char* why;
};

TEST(SizeRule, PadsTheTextToAMultipleOfFour) {
    const SizeRuleCase cases[] = {
        {0, 12, "empty text: the header alone"},
        {1, 16, "one character and three zero bytes"},
        {3, 16, "three characters and one zero byte"},
        {4, 16, "four characters fill the last word with no zero byte"},
        {5, 20, "five characters start a new word"},
        {239, 252, "one short of the field"},
        {240, 252, "a full field has no zero byte and counts 240"},
    };
    for (const auto& c : cases) {
        IS_BTN btn;
        std::memset(&btn, 0, sizeof btn);
        std::memset(btn.Text, 'x', c.text_len);
        EXPECT_EQ(button_size(btn.Text), c.size) << c.why;
    }
}

TEST(SizeRule, FirstWelcomeButtonBytes) {
    IS_BTN btn;
    std::memset(&btn, 0, sizeof btn);
    btn.Type = TYPE_BTN;
    btn.ReqI = BUTTON_REQI;
    btn.UCID = UCID_ALL;
    btn.ClickID = 50;
    btn.BStyle = ISB_LIGHT;
    btn.L = 133;
    btn.W = 11;
    btn.H = 7;
    std::strcpy(btn.Text, "^1 ");
    btn.Size = button_size(btn.Text);
    Bytes wire(reinterpret_cast<const std::uint8_t*>(&btn), reinterpret_cast<const std::uint8_t*>(&btn) + btn.Size);
    EXPECT_EQ(to_hex(wire), to_hex(from_hex("10 2D 01 FF 32 00 10 00 85 00 0B 07 5E 31 20 00")));
}

TEST(Layouts, DeletionOfButtonTen) {
    IS_BFN bfn;
    std::memset(&bfn, 0, sizeof bfn);
    bfn.Size = sizeof bfn;
    bfn.Type = TYPE_BFN;
    bfn.ReqI = BUTTON_REQI;
    bfn.SubT = BFN_DEL_BTN;
    bfn.UCID = UCID_ALL;
    bfn.ClickID = 10;
    Bytes wire(reinterpret_cast<const std::uint8_t*>(&bfn), reinterpret_cast<const std::uint8_t*>(&bfn) + 8);
    EXPECT_EQ(to_hex(wire), to_hex(from_hex("08 2A 01 00 FF 0A 00 00")));
}

TEST(Layouts, VersionReplyFieldsSitWhereTheSimulatorPutsThem) {
    Bytes ver = sim_packets::ver("0.7F", 0x0109);
    IS_VER v;
    ASSERT_EQ(ver.size(), sizeof v);
    std::memcpy(&v, ver.data(), sizeof v);
    EXPECT_EQ(std::string(v.Version), "0.7F");
    EXPECT_EQ(v.InSimVer, 0x0109);
}

}  // namespace
