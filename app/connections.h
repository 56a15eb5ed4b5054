// What the add-on knows of the server's connections: which of them the
// simulator reported as admins. It learns each connection from its IS_NCN,
// the new ones as they come and those that were there before the add-on from
// the answers to one TINY_NCN asked right after the greeting, and forgets a
// connection at its IS_CNL. One entry per possible UCID, nothing allocated.
#pragma once

#include <array>
#include <cstdint>

#include "packet_sink.h"
#include "settings.h"

// The request id of the one TINY_NCN; the simulator answers with one IS_NCN
// per connection, each carrying it, where a new connection's has 0.
constexpr std::uint8_t CONNECTION_LIST_REQI = 1;

// The host's own connection, an admin whatever an IS_NCN says of it.
constexpr std::uint8_t HOST_UCID = 0;

class ConnectionTable {
public:
    // `packet` is a received IS_NCN: its connection (byte 3) is an admin when
    // byte 52 is 1, and no admin otherwise, a packet too short to hold byte 52
    // included. Any other packet, or none, or one of fewer than 4 bytes (no
    // UCID), changes nothing. No byte past the Size is read.
    void learn(PacketView packet);
    // `packet` is a received IS_CNL: its connection (byte 3) is forgotten, so
    // that a later connection with the same UCID starts as no admin. Any
    // other packet, or none, or one of fewer than 4 bytes (no UCID), changes
    // nothing. No byte past the Size is read.
    void forget(PacketView packet);
    // True for the host's own connection, and for one whose last IS_NCN said admin.
    bool is_admin(std::uint8_t ucid) const;

private:
    std::array<bool, 256> admin_{};
};

// True for an IS_NCN that answers the add-on's TINY_NCN (a connection that
// was there before it asked), false for a new connection's (ReqI 0).
bool is_connection_list_answer(PacketView ncn);

// With `light_from = admins`, writes into `sink` the TINY_NCN that asks for
// the connections already there (04 03 ReqI 0D); with anyone, nothing.
void ask_for_connections(PacketSink& sink, const Settings& settings);
