// Buttons and their deletions carry request id 1 and go to every connection,
// but for the welcome panel sent back to the one player who asked for it;
// otherwise only a button's place, style and text differ, and a deletion's
// ClickID.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packets.h"

struct ButtonPlace {
    std::uint8_t click_id;
    std::uint8_t style;
    std::uint8_t left, top, width, height;
};

// A zero-filled IS_BTN for connection `ucid` (every connection unless given)
// at `place`, its text `text` followed by `more` (never past the 240-byte
// field), and its Size set by the size rule: ready to send.
IS_BTN make_button_record(const ButtonPlace& place, const char* text, const char* more = "",
                          std::uint8_t ucid = UCID_ALL);

// A zero-filled IS_BFN that deletes button `click_id` on every connection.
IS_BFN make_deletion_record(std::uint8_t click_id);
