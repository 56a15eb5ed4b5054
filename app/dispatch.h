// Routing by packet type: which handler a received packet goes to.
#pragma once

#include "packet_sink.h"
#include "settings.h"
#include "start_light.h"

// Hands `packet` to the handler of its type, which writes what it sends
// into `sink`: a chat line (IS_MSO) to handle_chat_message, a new connection
// (IS_NCN) to send_welcome_panel, a player's Shift+I (IS_BFN) to
// answer_button_request. Every other type, and no packet, passes without a
// reaction. A start light waits through `timing`.
void dispatch(PacketView packet, const Settings& settings, PacketSink& sink, const LightTiming& timing);
