// Reading the simulator's texts as they would look on screen. A text starts
// in code page 1252; a caret and a page letter (^L ^G ^C ^J ^E ^T ^B ^H ^S
// ^K) switches the page for the rest of the text, a caret and a digit the
// colour, and neither shows anything. A caret and one of the escaped-
// character letters shows that character (^v is "|", ^^ is "^"); any other
// caret shows as itself. Every other byte, or lead and trail byte in a
// double-byte page, is a character of the current page.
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
    int width;           // terminal columns: 2 for a wide (CJK) character, else 1

    bool operator==(const ColourRun& o) const { return colour == o.colour && text == o.text && width == o.width; }
};

// Cuts `bytes` (up to its end; the caller stops at the zero byte) into runs.
// A double-byte character is read before any caret in it: its trail byte may
// be a '^'. A byte the page does not define, a lead byte without its trail
// byte and a control character show as a middle dot, never as themselves.
// Runs are never empty.
std::vector<ColourRun> colour_runs(std::string_view bytes, int start_colour = DEFAULT_COLOUR);

// Characters on screen for all runs together.
int visible_width(const std::vector<ColourRun>& runs);

// The same text with the colour codes dropped, in UTF-8.
std::string plain_text(std::string_view bytes);

// "#rrggbb" for a colour number, as drawn in pictures.
const char* colour_hex(int colour);
// The terminal's 256-colour index for a colour number.
int colour_ansi(int colour);
