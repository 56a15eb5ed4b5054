/*
 * Keeps one admin flag per UCID, set from IS_NCN, cleared by IS_CNL and read when a player asks
 * for the light. The list request fills in connections made earlier.
 */
#include "connections.h"

#include <cstddef>

#include "packets.h"
#include "request_record.h"

namespace {

constexpr std::size_t UCID_OFFSET = 3;  // IS_NCN and IS_CNL alike
static_assert(offsetof(IS_NCN, UCID) == UCID_OFFSET && offsetof(IS_CNL, UCID) == UCID_OFFSET, "UCID at byte 3");
constexpr std::uint8_t ADMIN_YES = 1;

}  // namespace

void ConnectionTable::learn(PacketView packet) {
    if (packet.type() != TYPE_NCN || packet.size <= UCID_OFFSET) return;
    // Bytes past the Size are the next packet's: a short IS_NCN says no admin.
    const bool admin = packet.size > NCN_ADMIN_OFFSET && packet.bytes[NCN_ADMIN_OFFSET] == ADMIN_YES;
    // Overwrites the old flag, so a later IS_NCN can also take admin away.
    admin_[packet.bytes[UCID_OFFSET]] = admin;
}

void ConnectionTable::forget(PacketView packet) {
    if (packet.type() != TYPE_CNL || packet.size <= UCID_OFFSET) return;
    admin_[packet.bytes[UCID_OFFSET]] = false;
}

// The host is tested first, so entry 0 never decides; a one-byte UCID cannot index past the 256
// entries.
bool ConnectionTable::is_admin(std::uint8_t ucid) const { return ucid == HOST_UCID || admin_[ucid]; }

bool is_connection_list_answer(PacketView ncn) {
    return ncn.type() == TYPE_NCN && ncn.size > offsetof(IS_NCN, ReqI) && ncn.bytes[offsetof(IS_NCN, ReqI)] != 0;
}

void ask_for_connections(PacketSink& sink, const Settings& settings) {
    if (settings.light_from != LightFrom::admins) return;
    const IS_TINY tiny = make_request_record(CONNECTION_LIST_REQI, TINY_NCN);
    sink.write_packet(&tiny);
}
