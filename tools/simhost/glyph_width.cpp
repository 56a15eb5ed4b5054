#include "glyph_width.h"

namespace {

struct Range {
    char32_t first, last;
};

// East Asian wide and fullwidth characters that the simulator's double-byte
// pages hold (and their neighbours in the same blocks).
constexpr Range WIDE[] = {
    {0x1100, 0x115F},    // Hangul leading jamo
    {0x2E80, 0x303E},    // CJK radicals, ideographic description, CJK symbols and punctuation
    {0x3041, 0x33FF},    // kana, bopomofo, Hangul compatibility jamo, CJK compatibility
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFF60},    // fullwidth forms (the halfwidth ones follow)
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x20000, 0x3FFFD},  // CJK extensions B and later
};

}  // namespace

std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

char32_t code_point(std::string_view glyph) {
    if (glyph.empty()) return 0;
    const auto lead = static_cast<unsigned char>(glyph[0]);
    const std::size_t length = utf8_length(lead);
    if (length == 1 || glyph.size() < length) return lead;
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
    return point;
}

int glyph_columns(std::string_view glyph) {
    const char32_t point = code_point(glyph);
    for (const Range& range : WIDE)
        if (point >= range.first && point <= range.last) return 2;
    return 1;
}
