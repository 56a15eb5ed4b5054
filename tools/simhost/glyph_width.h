// How many terminal columns a character takes. Terminals draw Han, kana,
// Hangul and fullwidth forms two columns wide; this is our own short list of
// those ranges, so the answer does not depend on the machine's locale.
#pragma once

#include <cstddef>
#include <string_view>

// Bytes in the UTF-8 sequence that starts with `lead`: 1 to 4 (a stray
// continuation byte counts as 1, so a reader always moves on).
std::size_t utf8_length(unsigned char lead);

// The code point of the one UTF-8 character `glyph`.
char32_t code_point(std::string_view glyph);

// 2 for a character drawn two columns wide, 1 for any other.
int glyph_columns(std::string_view glyph);
