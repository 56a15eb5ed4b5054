// Telling UTF-8 characters apart from bytes of an 8-bit code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Length of the well-formed UTF-8 multi-byte character at `s[i]`, or 0 for
// a single byte (ASCII, a stray continuation, an over-long form, a surrogate
// or anything cut short).
inline std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;   // no over-long forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return n;
}

// Whether `text` is saved as UTF-8: it holds at least one multi-byte
// character and every byte from 0x80 up belongs to one. A text with any other
// such byte is taken as written in the simulator's code pages already, where
// two bytes can look like UTF-8 by chance (932's 0xD4 0x82, or 1250's "Ĺ" and
// a byte after it), so neither the check nor the conversion touches it.
inline bool saved_as_utf8(std::string_view text) {
    bool multi_byte = false;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t n = utf8_length(text, i)) {
            multi_byte = true;
            i += n;
        } else if (static_cast<unsigned char>(text[i]) >= 0x80) {
            return false;
        } else {
            ++i;
        }
    }
    return multi_byte;
}

// "C3 A9": the bytes as an operator's hex editor shows them.
inline std::string hex_bytes(std::string_view s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : s) {
        if (!text.empty()) text += ' ';
        text += digits[c >> 4];
        text += digits[c & 0xF];
    }
    return text;
}
