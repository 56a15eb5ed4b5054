// A player joining the server brings up the welcome panel on every screen and
// six welcome lines in the chat; a player whose Shift+I cleared the panel
// gets it back on asking.
#pragma once

#include "packet_sink.h"
#include "settings.h"

// `packet` is the received IS_NCN. Writes the twelve panel buttons for all
// connections and then the six welcome lines into `sink`, unless the player
// name is empty. A packet too short to hold the name's first byte, or no
// packet at all, counts as an empty name. Send results are not looked at: a
// broken link shows at the next read.
void send_welcome_panel(PacketView packet, const Settings& settings, PacketSink& sink);

// `packet` is a received IS_BFN. A BFN_REQUEST (Shift+I pressed where none of
// the add-on's buttons is shown) gets the twelve panel buttons, the bytes of
// send_welcome_panel's but for UCID: the asking connection (0, the host's own
// screen, too). Any other IS_BFN, a packet too short to hold its UCID, or no
// packet, gets nothing.
void answer_button_request(PacketView packet, const Settings& settings, PacketSink& sink);
