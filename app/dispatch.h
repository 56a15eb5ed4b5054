// Routing by packet type: which handler a received packet goes to.
#pragma once

#include "clock.h"
#include "connections.h"
#include "packet_sink.h"
#include "settings.h"
#include "start_light.h"

// Hands `packet` to the handler of its type, which writes what it sends
// into `sink`: a chat line (IS_MSO) to handle_chat_message; a connection
// (IS_NCN) to `connections`, and to send_welcome_panel unless, with
// `light_from = admins`, it answers the add-on's own TINY_NCN (a connection
// that was there before, not a new one); a connection that left (IS_CNL) to
// `connections`; a player's Shift+I (IS_BFN) to answer_button_request. Every
// other type, and no packet, passes without a reaction. A start light
// pauses on `clock` and draws its delay from `next_random`. With a `referee`
// (reaction times on), the players' packets (IS_NPL, IS_PLL, IS_CPR, IS_TOC),
// the simulator's times (IS_SMALL) and the cars' starts (IS_CSC) go to it,
// and each light begins one of its lights; with none they pass too.
void dispatch(PacketView packet, const Settings& settings, ConnectionTable& connections, PacketSink& sink,
              Clock& clock, const RandomSource& next_random, ReactionReferee* referee = nullptr);
