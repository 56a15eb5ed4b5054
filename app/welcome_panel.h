// A player joining the server brings up the welcome panel on every screen and
// six welcome lines in the chat.
#pragma once

#include "cinsim.h"
#include "settings.h"

// `packet` is the received IS_NCN, its byte 0 the packet's Size. Sends the
// twelve panel buttons to all connections and then the six welcome lines,
// unless the player name is empty. A packet too short to hold the name's first
// byte, or no packet at all, counts as an empty name. Send results are not
// looked at: a broken link shows at the next read.
void send_welcome_panel(const unsigned char* packet, const Settings& settings, CInSim& insim);
