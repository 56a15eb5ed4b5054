/*
 * Walks a text's bytes once, carrying the current code page and colour forward, and gathers what
 * would be drawn into runs of one colour. A page escape changes how later bytes are read, a colour
 * code changes only the colour of the next glyph, and everything else becomes a glyph. The width
 * and plain-text helpers work from the runs, and the two palettes turn a run's colour number into
 * a picture or terminal colour.
 */
#include "colour_text.h"

#include "code_page_reader.h"
#include "code_pages.h"
#include "glyph_width.h"

namespace {

// Shown where the text holds something that cannot be drawn: a byte the
// page leaves undefined, or a control character that would move the cursor.
const char* const STAND_IN = "\xC2\xB7";  // U+00B7 middle dot

bool is_control(char32_t point) { return point < 0x20 || point == 0x7F || (point >= 0x80 && point < 0xA0); }

class RunBuilder {
public:
    explicit RunBuilder(int colour) : colour_(colour) {}
    void colour(int colour) { colour_ = colour; }
    // A run opens only when a glyph arrives, so codes in a row or at the end leave no empty run:
    // "^1^2A" gives one run, in colour 2.
    void add(const std::string& glyph) {
        if (runs_.empty() || runs_.back().colour != colour_) runs_.push_back({colour_, "", 0});
        runs_.back().text += glyph;
        runs_.back().width += glyph_columns(glyph);
    }
    std::vector<ColourRun> take() { return std::move(runs_); }

private:
    int colour_;
    std::vector<ColourRun> runs_;
};

}  // namespace

std::vector<ColourRun> colour_runs(std::string_view bytes, int start_colour) {
    RunBuilder runs(start_colour);
    const CodePage* page = &FIRST_CODE_PAGE;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // The character first: in a double-byte page a trail byte can be a
        // caret, and it belongs to its lead byte.
        const PageChar got = read_page_char(*page, bytes.substr(i));
        if (got.bytes == 2) {
            runs.add(got.utf8);
            i += 2;
            continue;
        }
        if (bytes[i] == '^' && i + 1 < bytes.size()) {
            const char letter = bytes[i + 1];
            if (letter >= '0' && letter <= '9') {
                runs.colour(letter - '0');
                i += 2;
                continue;
            }
            if (const CodePage* next = code_page_of_escape(letter)) {
                page = next;
                i += 2;
                continue;
            }
            // Both bytes are consumed, so the second caret of "^^1" cannot start a colour code and
            // the text shows "^1".
            if (const char shown = escaped_char(letter)) {
                runs.add(std::string(1, shown));
                i += 2;
                continue;
            }
        }
        // Just one byte is passed over, even after a lead byte that made no pair: the next byte is
        // read afresh and may start a code.
        runs.add(got.utf8.empty() || is_control(code_point(got.utf8)) ? STAND_IN : got.utf8);
        ++i;
    }
    return runs.take();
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
