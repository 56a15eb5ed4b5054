// Reading the simulator's texts as they would look on screen: a caret and a
// digit switch the colour, the byte 0x95 is a bullet, everything else is a
// character of the 8-bit code page the simulator uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Colour numbers follow the digit of the code: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 violet, 6 cyan, 7 white, 8 and 9 the two default greys.
constexpr int DEFAULT_COLOUR = 8;

// A stretch of text in one colour, already turned into UTF-8 for display.
struct ColourRun {
    int colour;
    std::string text;    // UTF-8
    int width;           // characters on screen (a bullet counts one)

    bool operator==(const ColourRun& o) const { return colour == o.colour && text == o.text && width == o.width; }
};

// Cuts `bytes` (up to its end; the caller stops at the zero byte) into runs.
// A caret followed by a digit is a colour switch and shows nothing; any other
// caret shows as itself. Runs are never empty.
std::vector<ColourRun> colour_runs(std::string_view bytes, int start_colour = DEFAULT_COLOUR);

// Characters on screen for all runs together.
int visible_width(const std::vector<ColourRun>& runs);

// The same text with the colour codes dropped, in UTF-8.
std::string plain_text(std::string_view bytes);

// One 8-bit character as UTF-8: 0x95 is the bullet, 0xA0 and up are Latin-1,
// control bytes and the other 0x80-0x9F bytes show as a middle dot.
std::string display_char(unsigned char c);

// "#rrggbb" for a colour number, as drawn in pictures.
const char* colour_hex(int colour);
// The terminal's 256-colour index for a colour number.
int colour_ansi(int colour);
