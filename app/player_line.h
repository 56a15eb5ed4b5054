// A line in the chat of one player alone (IS_MTC), where every other line of
// the add-on goes to all through "/msg".
#pragma once

#include <cstdint>

#include "packets.h"

// A zero-filled IS_MTC for connection `ucid`: no sound, no player, `text`
// cut to its first 127 characters, and its Size 8 + the text and its zero
// byte, rounded up to a multiple of 4. Ready to send.
IS_MTC make_player_line(std::uint8_t ucid, const char* text);
