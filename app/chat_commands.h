// The chat commands that any player may type: "!fb" and "!web" post the
// operator's texts, "!r1" shows the five info buttons and "!r0" deletes them,
// "!luz" posts its line and runs the start light. A line is a command when
// its first "!" stands two places after its first caret or capital L, or,
// failing that, when the typed text from TextStart on begins with a command.
#pragma once

#include "cinsim.h"
#include "settings.h"
#include "start_light.h"

// Reads `packet`, the IS_MSO that the loop holds (its byte 0 the packet's
// Size), in place and sends the reaction of the command it carries, if any;
// no packet, or one of another type, sends nothing. A "!luz" returns only
// after the whole start light, which waits and draws its delay through
// `timing`.
void handle_chat_message(const unsigned char* packet, const Settings& settings, CInSim& insim,
                         const LightTiming& timing = real_light_timing());
