#include "bench_packets.h"

#include "sim_peer.h"

namespace bench_packets {

namespace {

constexpr std::size_t COMP_CAR_SIZE = 28;
constexpr std::size_t NODE_LAP_SIZE = 6;

// IS_MCI: a 4-byte header (Size, Type, ReqI, NumC), then 28 bytes per car:
// Node and Lap (2 each), PLID, Position, Info, Sp3, X, Y, Z (4 each),
// Speed, Direction, Heading (2 each), AngVel (2).
Bytes car_information(std::size_t cars, std::size_t seed) {
    Bytes p(4 + COMP_CAR_SIZE * cars, 0);
    p[1] = TYPE_MCI;
    p[3] = static_cast<std::uint8_t>(cars);
    for (std::size_t c = 0; c < cars; ++c) {
        std::uint8_t* car = p.data() + 4 + COMP_CAR_SIZE * c;
        car[0] = static_cast<std::uint8_t>(seed + c);  // Node
        car[2] = 3;                                    // Lap
        car[4] = static_cast<std::uint8_t>(c + 1);     // PLID
        car[5] = static_cast<std::uint8_t>(c + 1);     // Position
        for (std::size_t i = 8; i < COMP_CAR_SIZE; ++i) car[i] = static_cast<std::uint8_t>(seed * 7 + i * 13 + c);
    }
    return p;
}

// IS_NLP: a 4-byte header (Size, Type, ReqI, NumP), then 6 bytes per player
// (Node, Lap, PLID, Position), padded to a multiple of 4.
Bytes node_laps(std::size_t players) {
    std::size_t length = 4 + NODE_LAP_SIZE * players;
    length = (length + 3) / 4 * 4;
    Bytes p(length, 0);
    p[1] = TYPE_NLP;
    p[3] = static_cast<std::uint8_t>(players);
    for (std::size_t i = 0; i < players; ++i) p[4 + NODE_LAP_SIZE * i + 4] = static_cast<std::uint8_t>(i + 1);
    return p;
}

constexpr std::uint8_t TINY_REPLY = 3;
constexpr std::size_t CYCLE = 16;

Bytes cycle_packet(std::size_t index) {
    switch (index % CYCLE) {
    case 0: return Bytes{0, TYPE_TINY, 0, TINY_REPLY};
    case 5: return Bytes{0, TYPE_SMALL, 0, 0, 0, 0, 0, 0};
    case 10: return node_laps(41);  // 252 bytes, the largest a size byte can hold
    default: return car_information(1 + index % 8, index);
    }
}

}  // namespace

Bytes command(const std::string& word, Framing f) {
    return in_framing(sim_packets::mso("^7" + word, 2), f);
}

Bytes new_connection(Framing f) { return in_framing(sim_packets::ncn(3, "bench_user", "^1Bench ^7Driver"), f); }

Bytes version_reply(Framing f) { return in_framing(sim_packets::ver("0.7F", 9), f); }

std::size_t cycle_length() { return CYCLE; }

Bytes ignored_stream(std::size_t first, std::size_t count, Framing f) {
    Bytes out;
    for (std::size_t i = first; i < first + count; ++i) {
        Bytes p = in_framing(cycle_packet(i), f);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

}  // namespace bench_packets
