// The chat commands that any player may type: "!fb" and "!web" post the
// operator's texts, "!r1" shows the five info buttons and "!r0" deletes them,
// "!luz" posts its line and runs the start light (with `light_from = admins`
// only for the server's admins; any other player is told so, alone). A line
// is a command when
// its first "!" stands two places after its first caret or capital L, or,
// failing that, when the typed text from TextStart on begins with a command.
#pragma once

#include "clock.h"
#include "connections.h"
#include "packet_sink.h"
#include "settings.h"
#include "start_light.h"

// Reads `packet`, the IS_MSO that the loop holds, in place (never past its
// Size) and writes the reaction of the command it carries, if any, into
// `sink`; no packet, or one of another type, writes nothing. A "!luz"
// returns only after the whole start light, which pauses on `clock` and
// draws its delay from `next_random`; with `light_from = admins` and a
// sender (the IS_MSO's UCID) that `connections` holds for no admin, it sends
// that player the one line ADMINS_ONLY_LIGHT_LINE instead, and nothing else.
// The light begins one of `referee`'s lights when one is given (reaction
// times on).
void handle_chat_message(PacketView packet, const Settings& settings, const ConnectionTable& connections,
                         PacketSink& sink, Clock& clock, const RandomSource& next_random,
                         ReactionReferee* referee = nullptr);
