// Showing bytes on a console in double quotes, so that what a file or a
// command line holds can be read, and a control character in it cannot act
// on the terminal. The add-on, vistrelle-check and the add-on's command line
// all quote with this one routine.
#pragma once

#include <cstddef>

enum class QuoteRule {
    // A value read from the settings file: every byte that is not printable
    // ASCII as an escape (\t, \r, else \xHH), and a backslash before " and \,
    // so that the quoted text shows exactly the file's bytes.
    every_byte,
    // An argument as typed: control characters (below 0x20, and 0x7F) as
    // \xHH, every other byte as it is, the typed letters beyond ASCII too.
    controls_only,
};

// Calls `put(char)` for each character of `text` (`length` bytes, zero bytes
// among them) in double quotes, escaped by `rule`.
template <typename Put>
void quote_bytes(const char* text, std::size_t length, QuoteRule rule, Put&& put) {
    static const char hex[] = "0123456789ABCDEF";
    const bool every_byte = rule == QuoteRule::every_byte;
    put('"');
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool control = c < 0x20 || c == 0x7F;
        if (every_byte && (c == '"' || c == '\\')) {
            put('\\');
            put(static_cast<char>(c));
        } else if (!control && (c < 0x80 || !every_byte)) {
            put(static_cast<char>(c));
        } else if (every_byte && c == '\t') {
            put('\\');
            put('t');
        } else if (every_byte && c == '\r') {
            put('\\');
            put('r');
        } else {
            put('\\');
            put('x');
            put(hex[c >> 4]);
            put(hex[c & 0xF]);
        }
    }
    put('"');
}
