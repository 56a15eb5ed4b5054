// Routing by packet type, in memory: which packets get a reaction, and the
// first packet of each reaction, so that a handler reached by the wrong
// type, or a type left unrouted, shows. What each handler sends in full is
// its own test's (test_chat_commands, test_welcome_panel, test_start_light).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dispatch.h"
#include "hex.h"
#include "pause_recording_clock.h"
#include "reaction_packets.h"
#include "reaction_referee.h"
#include "recording_sink.h"
#include "settings.h"
#include "sim_peer.h"

namespace {

int no_random() { return 0; }

struct RouteCase {
    const char* packet;       // as the simulator sends it
    std::size_t count;        // packets sent in reaction
    const char* first_bytes;  // the first packet's first 8 bytes, or nothing
    const char* why;
};

TEST(Dispatch, EachTypeGoesToItsHandlerAndEveryOtherPasses) {
    Settings settings{};
    std::strcpy(settings.facebook_text, "fb.example");
    std::strcpy(settings.server_name, "Server");
    const RouteCase cases[] = {
        // IS_MSO: "Luis : ^L!fb", TextStart 9.
        {"14 0B 00 00 01 02 01 09 4C 75 69 73 20 3A 20 5E 4C 21 66 62 00 00 00 00", 1, "44 0d 00 00 2f 6d 73 67",
         "a chat line to the chat commands: the facebook line"},
        {"NCN", 18, nullptr, "a new connection to the welcome panel: twelve buttons and six lines"},
        {"08 2A 00 03 07 00 00 00", 12, nullptr, "Shift+I asking for the buttons back: the panel, to that screen"},
        {"08 2A 00 02 07 00 00 00", 0, nullptr, "Shift+I clearing the buttons: its handler sends nothing"},
        {"08 13 00 03 00 00 00 00", 0, nullptr, "a connection leaving (IS_CNL) goes to the table: nothing is sent"},
        {"04 03 00 02", 0, nullptr, "a tiny passes"},
        {"08 26 00 00 00 00 00 00", 0, nullptr, "car information passes"},
        {"08 0D 00 00 21 66 62 00", 0, nullptr, "a chat line of the host's own type (IS_MST) is not a player's"},
        {"01", 0, nullptr, "a packet too short for a type passes"},
    };
    for (const auto& c : cases) {
        // IS_NCN of connection 3, user "user", name "Mara", as the simulator side writes it.
        const Bytes packet = std::string(c.packet) == "NCN" ? sim_packets::ncn(3, "user", "Mara") : from_hex(c.packet);
        RecordingSink sink;
        ConnectionTable connections;
        PauseRecordingClock clock;
        dispatch(PacketView{packet.data(), packet.size()}, settings, connections, sink, clock, no_random);
        EXPECT_EQ(sink.sent().size(), c.count) << c.why;
        if (c.first_bytes != nullptr && !sink.sent().empty()) {
            const auto& first = sink.sent()[0];
            EXPECT_EQ(to_hex(Bytes(first.begin(), first.begin() + 8)), c.first_bytes) << c.why;
        }
    }
}

TEST(Dispatch, NoPacketNoReaction) {
    Settings settings{};
    RecordingSink sink;
    ConnectionTable connections;
    PauseRecordingClock clock;
    dispatch(PacketView{}, settings, connections, sink, clock, no_random);
    EXPECT_TRUE(sink.sent().empty());
}

// With the reaction times on, the players' packets, the simulator's times
// and the cars' starts reach the referee, and a light begins one of its
// lights; with them off the same packets pass, and a light asks for nothing.
TEST(Dispatch, ThePlayersTimesAndStartsGoToTheRefereeOnlyWhenThereIsOne) {
    using namespace reaction_packets;
    Settings settings{};
    const Bytes luz = from_hex("14 0B 00 00 01 02 01 09 4C 75 69 73 20 3A 20 5E 4C 21 6C 75 7A 00 00 00");
    for (const bool on : {false, true}) {
        ReactionReferee referee;
        ReactionReferee* const reactions = on ? &referee : nullptr;
        RecordingSink sink;
        ConnectionTable connections;
        PauseRecordingClock clock;
        const auto hand = [&](const Bytes& packet) {
            dispatch(PacketView{packet.data(), packet.size()}, settings, connections, sink, clock, no_random,
                     reactions);
        };
        hand(luz);
        const std::vector<Bytes> light = sink.take();
        ASSERT_EQ(light.size(), on ? 31u : 28u) << "the light's line, its 27 packets, and with on three requests";
        std::vector<std::uint8_t> requests;
        for (const Bytes& p : light) {
            if (p.size() == 4 && p[1] == 0x03 && p[3] == 0x08) requests.push_back(p[2]);
        }
        ASSERT_EQ(requests.size(), on ? 3u : 0u);
        if (!on) requests = {1, 2, 3};  // replies nobody asked for
        for (const Bytes& p : {npl(4, 1, "Ana"), cpr(1, "Anita"), toc(9, 1, 2), pll(9), rtp(requests[0], 100),
                               csc(4, 1, 150), rtp(requests[1], 200), rtp(requests[2], 300)}) {
            hand(p);
        }
        const std::vector<Bytes> after = sink.take();
        if (!on) {
            EXPECT_TRUE(after.empty()) << "off: every one of them passes";
        } else {
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(chat_line(after[0]), "/msg ^1Jump start: ^7Anita ^1(0.50 s early)");
        }
    }
}

}  // namespace
