// Buttons go to every connection with request id 1; only their place, style
// and text differ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packets.h"

struct ButtonPlace {
    std::uint8_t click_id;
    std::uint8_t style;
    std::uint8_t left, top, width, height;
};

// A zero-filled IS_BTN for every connection at `place`, with no text. Its
// Size is left to write_packet.
IS_BTN make_button_record(const ButtonPlace& place);

// Copies `text` into the text field from position `at`, never past the field,
// and returns the position after it. The record was zero-filled, so the text
// needs no terminator of its own.
std::size_t append_button_text(IS_BTN& button, std::size_t at, const char* text);
