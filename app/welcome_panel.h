// A player joining the server brings up the welcome panel on every screen and
// six welcome lines in the chat.
#pragma once

#include "packet_sink.h"
#include "settings.h"

// `packet` is the received IS_NCN. Writes the twelve panel buttons for all
// connections and then the six welcome lines into `sink`, unless the player
// name is empty. A packet too short to hold the name's first byte, or no
// packet at all, counts as an empty name. Send results are not looked at: a
// broken link shows at the next read.
void send_welcome_panel(PacketView packet, const Settings& settings, PacketSink& sink);
