// Who jumped the start and who was quickest off the line, from the
// simulator's own clock. The start light asks the simulator for its time
// three times (TINY_GTH): when red shows, at green and when the light is
// gone. The simulator answers requests in the order they come, so the stream
// itself says what happened before green and after it: a car that starts
// moving (IS_CSC) read between the red reply and the green one jumped the
// start, one read between green and the end reply reacted. When the end
// reply is read, the verdict goes to the chat.
//
// The referee holds no link, clock or console: it is fed the packets the
// dispatch hands it and writes its chat lines into the sink it is given.
// Fixed tables, nothing allocated per packet.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "packet_sink.h"
#include "packets.h"
#include "settings.h"

// The request id of the one TINY_NPL; the simulator answers with one IS_NPL
// per car on the track, each carrying it.
constexpr std::uint8_t PLAYER_LIST_REQI = 2;

// A version reply whose InSimVer is this or more comes from a simulator whose
// times count milliseconds; before it they count hundredths of a second.
constexpr std::uint16_t MILLISECOND_INSIM_VERSION = 10;

// At most this many lines follow a light; the jump starts come first.
constexpr std::size_t REACTION_LINES_MAX = 8;

// How many lights' replies may be awaited at once. A "!luz" read before the
// last reply of the light before runs a second light first, so two are
// common; a light pushed out by a fourth newer one posts nothing.
constexpr std::size_t LIGHTS_AWAITED = 4;

// The ReqIs of one light's three TINY_GTH: not 0, all different, and none of
// them among those of the light just before.
struct LightRequests {
    std::uint8_t red;    // after the first step, the red lamp shown
    std::uint8_t green;  // after the green step
    std::uint8_t end;    // after the deletions
};

// A zeroed IS_TINY asking for the simulator's time with `reqi`: 04 03 R 08.
IS_TINY make_time_request(std::uint8_t reqi);

// With `reaction_times = on`, writes into `sink` the TINY_NPL that asks for
// every car on the track (04 03 02 0E); with off, nothing.
void ask_for_players(PacketSink& sink, const Settings& settings);

class ReactionReferee {
public:
    // The simulator's InSim version from its version reply; 10 or more
    // counts times in milliseconds. Before this is called, hundredths.
    void set_insim_version(std::uint16_t insim_version);

    // A new light begins: its three ReqIs, to be sent in TINY_GTH in this
    // order. It awaits their replies from now on; the oldest awaited light
    // is dropped to make room when LIGHTS_AWAITED are awaited already.
    LightRequests begin_light();

    // Reads one received packet; any type may be handed in and only these
    // count, each ignored when shorter than what is read of it:
    // - IS_NPL (32 bytes): learns the player (PLID byte 3, UCID 4, PName 8-31), whatever its ReqI;
    // - IS_PLL (4): forgets the PLID; IS_TOC (4): the PLID keeps its name but no longer follows its
    //   connection's renames; IS_CPR (28): renames every PLID of that UCID;
    // - SMALL_RTP (8): the reply to one of an awaited light's requests, by ReqI; at a light's end
    //   reply its lines are written into `sink` and the light is no longer awaited;
    // - IS_CSC (12): a known car's first start inside each open light's window.
    // Nothing else is ever written into `sink`.
    void read(PacketView packet, PacketSink& sink);

private:
    struct Player {
        bool known;
        bool follows_connection;  // renamed with its connection (IS_CPR) until an IS_TOC
        std::uint8_t ucid;
        char name[PNAME_SIZE + 1];
    };
    // A car's first start in a light's window, with its name when it started.
    struct Start {
        std::uint32_t time;
        std::uint8_t plid;
        bool jump;  // read before the green reply
        char name[PNAME_SIZE + 1];
    };
    struct Light {
        bool awaited;
        bool open;        // its red reply has been read
        bool green_read;  // its green reply has been read
        std::uint32_t green;
        std::uint32_t age;  // when it began, to find the oldest
        LightRequests requests;
        std::size_t start_count;
        std::bitset<256> started;
        std::array<Start, 256> starts;
    };

    void learn_player(PacketView packet);
    void rename_connection(PacketView packet);
    void read_time(PacketView packet, PacketSink& sink);
    void read_car_state(PacketView packet);
    void post_result(const Light& light, PacketSink& sink) const;

    std::array<Player, 256> players_{};
    std::array<Light, LIGHTS_AWAITED> lights_{};
    std::uint32_t lights_begun_ = 0;
    bool milliseconds_ = false;
};
