#include "reaction_referee.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chat_line.h"
#include "request_record.h"

namespace {

// Every ReqI of 1 to 255 is used, three to a light: light k takes 3k+1,
// 3k+2 and 3k+3 of its turn, so no two of the last 85 lights share one.
constexpr std::uint32_t LIGHT_TURNS = 255 / 3;

constexpr const char* JUMP_HEAD = "/msg ^1Jump start: ^7";
constexpr const char* JUMP_MIDDLE = " ^1(";
constexpr const char* JUMP_TAIL = " s early)";
constexpr const char* REACTION_HEAD = "/msg ^7Reaction: ^2";
constexpr const char* REACTION_MIDDLE = " ^7";
constexpr const char* REACTION_TAIL = " s";
constexpr const char* NO_START_LINE = "/msg ^7No car moved off at the light";

std::uint32_t u32_at(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A PName field copied up to its first zero byte, never past its 24 bytes.
void copy_name(char (&to)[PNAME_SIZE + 1], const unsigned char* from) {
    std::size_t n = 0;
    while (n < PNAME_SIZE && from[n] != 0) {
        to[n] = static_cast<char>(from[n]);
        ++n;
    }
    std::memset(to + n, 0, sizeof to - n);
}

// `later` - `earlier` in the simulator's unit. The clock may wrap past 2^32
// between them, so the difference is taken modulo 2^32; one that comes out
// below zero (a time the stream's order contradicts) counts as 0.
std::uint32_t difference(std::uint32_t later, std::uint32_t earlier) {
    const std::uint32_t d = later - earlier;
    return d > 0x7FFFFFFFu ? 0 : d;
}

// Seconds with two decimals from hundredths: 31 -> "0.31", 1234 -> "12.34".
void seconds_text(std::uint32_t hundredths, char (&text)[16]) {
    std::snprintf(text, sizeof text, "%lu.%02lu", static_cast<unsigned long>(hundredths / 100),
                  static_cast<unsigned long>(hundredths % 100));
}

}  // namespace

IS_TINY make_time_request(std::uint8_t reqi) { return make_request_record(reqi, TINY_GTH); }

void ask_for_players(PacketSink& sink, const Settings& settings) {
    if (settings.reaction_times != ReactionTimes::on) return;
    const IS_TINY tiny = make_request_record(PLAYER_LIST_REQI, TINY_NPL);
    sink.write_packet(&tiny);
}

void ReactionReferee::set_insim_version(std::uint16_t insim_version) {
    milliseconds_ = insim_version >= MILLISECOND_INSIM_VERSION;
}

LightRequests ReactionReferee::begin_light() {
    Light* slot = &lights_[0];
    for (Light& light : lights_) {
        if (!light.awaited) {
            slot = &light;
            break;
        }
        if (light.age < slot->age) slot = &light;
    }
    const std::uint32_t turn = lights_begun_ % LIGHT_TURNS;
    const LightRequests requests{static_cast<std::uint8_t>(3 * turn + 1), static_cast<std::uint8_t>(3 * turn + 2),
                                 static_cast<std::uint8_t>(3 * turn + 3)};
    slot->awaited = true;
    slot->open = false;
    slot->green_read = false;
    slot->green = 0;
    slot->age = lights_begun_++;
    slot->requests = requests;
    slot->start_count = 0;
    slot->started.reset();
    return requests;
}

void ReactionReferee::read(PacketView packet, PacketSink& sink) {
    switch (packet.type()) {
    case TYPE_NPL:
        learn_player(packet);
        break;
    case TYPE_PLL:
        if (packet.size >= sizeof(IS_PLL)) players_[packet.bytes[offsetof(IS_PLL, PLID)]].known = false;
        break;
    case TYPE_TOC:
        // Another connection drives the car now: it keeps its name until
        // its next IS_NPL, and the old connection's renames no longer reach it.
        if (packet.size >= sizeof(IS_TOC)) players_[packet.bytes[offsetof(IS_TOC, PLID)]].follows_connection = false;
        break;
    case TYPE_CPR:
        rename_connection(packet);
        break;
    case TYPE_SMALL:
        read_time(packet, sink);
        break;
    case TYPE_CSC:
        read_car_state(packet);
        break;
    default:
        break;
    }
}

void ReactionReferee::learn_player(PacketView packet) {
    if (packet.size < sizeof(IS_NPL)) return;
    Player& player = players_[packet.bytes[offsetof(IS_NPL, PLID)]];
    player.known = true;
    player.follows_connection = true;
    player.ucid = packet.bytes[offsetof(IS_NPL, UCID)];
    copy_name(player.name, packet.bytes + offsetof(IS_NPL, PName));
}

void ReactionReferee::rename_connection(PacketView packet) {
    if (packet.size < sizeof(IS_CPR)) return;
    const std::uint8_t ucid = packet.bytes[offsetof(IS_CPR, UCID)];
    for (Player& player : players_) {
        if (player.known && player.follows_connection && player.ucid == ucid) {
            copy_name(player.name, packet.bytes + offsetof(IS_CPR, PName));
        }
    }
}

void ReactionReferee::read_time(PacketView packet, PacketSink& sink) {
    if (packet.size < sizeof(IS_SMALL) || packet.bytes[offsetof(IS_SMALL, SubT)] != SMALL_RTP) return;
    const std::uint8_t reqi = packet.bytes[offsetof(IS_SMALL, ReqI)];
    if (reqi == 0) return;  // never one of ours
    const std::uint32_t time = u32_at(packet.bytes + offsetof(IS_SMALL, UVal));
    for (Light& light : lights_) {
        if (!light.awaited) continue;
        if (reqi == light.requests.red) {
            light.open = true;
        } else if (reqi == light.requests.green && light.open && !light.green_read) {
            light.green_read = true;
            light.green = time;
        } else if (reqi == light.requests.end) {
            // Without its green reply a light has nothing to tell.
            if (light.open && light.green_read) post_result(light, sink);
            light.awaited = false;
        }
    }
}

void ReactionReferee::read_car_state(PacketView packet) {
    if (packet.size < sizeof(IS_CSC) || packet.bytes[offsetof(IS_CSC, CSCAction)] != CSC_START) return;
    const std::uint8_t plid = packet.bytes[offsetof(IS_CSC, PLID)];
    const Player& player = players_[plid];
    if (!player.known) return;
    const std::uint32_t time = u32_at(packet.bytes + offsetof(IS_CSC, Time));
    for (Light& light : lights_) {
        if (!light.awaited || !light.open || light.started.test(plid)) continue;
        light.started.set(plid);
        Start& start = light.starts[light.start_count++];
        start.time = time;
        start.plid = plid;
        start.jump = !light.green_read;
        std::memcpy(start.name, player.name, sizeof start.name);
    }
}

void ReactionReferee::post_result(const Light& light, PacketSink& sink) const {
    if (light.start_count == 0) {
        IS_MST mst = make_chat_record();
        write_chat_text(mst, {NO_START_LINE});
        sink.write_packet(&mst);
        return;
    }
    // Each start with its difference in the simulator's unit: how early a
    // jump start was, how long a reaction took.
    struct Ranked {
        std::uint32_t by;
        std::uint8_t plid;
        std::uint16_t start;
    };
    std::array<Ranked, 256> jumps;
    std::array<Ranked, 256> reactions;
    std::size_t jump_count = 0;
    std::size_t reaction_count = 0;
    for (std::size_t i = 0; i < light.start_count; ++i) {
        const Start& start = light.starts[i];
        if (start.jump) {
            jumps[jump_count++] = Ranked{difference(light.green, start.time), start.plid, static_cast<std::uint16_t>(i)};
        } else {
            reactions[reaction_count++] =
                Ranked{difference(start.time, light.green), start.plid, static_cast<std::uint16_t>(i)};
        }
    }
    // The earliest jump start first, the fastest reaction first; equal
    // differences by PLID.
    std::sort(jumps.begin(), jumps.begin() + static_cast<std::ptrdiff_t>(jump_count),
              [](const Ranked& a, const Ranked& b) { return a.by != b.by ? a.by > b.by : a.plid < b.plid; });
    std::sort(reactions.begin(), reactions.begin() + static_cast<std::ptrdiff_t>(reaction_count),
              [](const Ranked& a, const Ranked& b) { return a.by != b.by ? a.by < b.by : a.plid < b.plid; });

    std::size_t lines = 0;
    const auto post = [&](const Ranked& ranked, bool jump) {
        // Subtracted in the simulator's unit, then cut to hundredths.
        const std::uint32_t hundredths = milliseconds_ ? ranked.by / 10 : ranked.by;
        char seconds[16];
        seconds_text(hundredths, seconds);
        // Each line cut after the 63rd character like every chat line.
        IS_MST mst = make_chat_record();
        write_chat_text(mst, {jump ? JUMP_HEAD : REACTION_HEAD, light.starts[ranked.start].name,
                              jump ? JUMP_MIDDLE : REACTION_MIDDLE, seconds, jump ? JUMP_TAIL : REACTION_TAIL});
        sink.write_packet(&mst);
        ++lines;
    };
    for (std::size_t i = 0; i < jump_count && lines < REACTION_LINES_MAX; ++i) post(jumps[i], true);
    for (std::size_t i = 0; i < reaction_count && lines < REACTION_LINES_MAX; ++i) post(reactions[i], false);
}
