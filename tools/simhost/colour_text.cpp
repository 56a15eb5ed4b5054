#include "colour_text.h"

namespace {

bool is_code(std::string_view bytes, std::size_t i) {
    return bytes[i] == '^' && i + 1 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '9';
}

}  // namespace

std::string display_char(unsigned char c) {
    if (c == 0x95) return "\xE2\x80\xA2";  // U+2022 bullet
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    if (c >= 0xA0) {
        std::string out;
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        return out;
    }
    return "\xC2\xB7";  // middle dot: something is there, but not printable
}

std::vector<ColourRun> colour_runs(std::string_view bytes, int start_colour) {
    std::vector<ColourRun> runs;
    int colour = start_colour;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (is_code(bytes, i)) {
            colour = bytes[i + 1] - '0';
            ++i;
            continue;
        }
        if (runs.empty() || runs.back().colour != colour) runs.push_back({colour, "", 0});
        runs.back().text += display_char(static_cast<unsigned char>(bytes[i]));
        runs.back().width += 1;
    }
    return runs;
}

int visible_width(const std::vector<ColourRun>& runs) {
    int width = 0;
    for (const auto& run : runs) width += run.width;
    return width;
}

std::string plain_text(std::string_view bytes) {
    std::string out;
    for (const auto& run : colour_runs(bytes)) out += run.text;
    return out;
}

const char* colour_hex(int colour) {
    static const char* const palette[10] = {"#000000", "#ff3b30", "#2ecc40", "#ffdc00", "#3d7dff",
                                            "#c05cff", "#39cccc", "#ffffff", "#e0e0e0", "#a8a8a8"};
    return colour >= 0 && colour < 10 ? palette[colour] : palette[DEFAULT_COLOUR];
}

int colour_ansi(int colour) {
    static const int palette[10] = {16, 196, 46, 226, 33, 135, 51, 231, 252, 248};
    return colour >= 0 && colour < 10 ? palette[colour] : palette[DEFAULT_COLOUR];
}
