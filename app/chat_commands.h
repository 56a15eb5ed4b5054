// The chat commands that any player may type: "!fb" and "!web" post the
// operator's texts, "!r1" shows the five info buttons and "!r0" deletes them,
// "!luz" posts its line and runs the start light. A line is a command when
// its first "!" stands two places after its first caret or capital L, or,
// failing that, when the typed text from TextStart on begins with a command.
#pragma once

#include "packet_sink.h"
#include "settings.h"
#include "start_light.h"

// Reads `packet`, the IS_MSO that the loop holds, in place (never past its
// Size) and writes the reaction of the command it carries, if any, into
// `sink`; no packet, or one of another type, writes nothing. A "!luz"
// returns only after the whole start light, which waits and draws its delay
// through `timing`.
void handle_chat_message(PacketView packet, const Settings& settings, PacketSink& sink,
                         const LightTiming& timing = real_light_timing());
