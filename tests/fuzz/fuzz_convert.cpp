// Arbitrary bytes as a settings file, converted by convert_settings_file.
//
// Checked against what a player would see, read here from the rules with
// the platform's decoder (iconv from each page to UTF-8):
// - the file keeps its line ends, and every line that is not a shown setting
//   saved as UTF-8 keeps its bytes;
// - a shown text that converted whole reads, as the simulator reads it, as
//   the same characters as the UTF-8 text: a text starts in page 1252, a
//   caret and a page letter switch the page and show nothing, "^^" shows one
//   caret as a lone caret does, a lead byte of a double-byte page takes the
//   next byte with it (even a caret), every other byte is a character of the
//   current page.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "code_pages.h"
#include "fuzz_check.h"
#include "settings.h"
#include "settings_convert.h"
#include "utf8.h"

namespace {

struct Decoders {
    iconv_t cd[std::size(CODE_PAGES)];
    Decoders() {
        for (std::size_t i = 0; i < std::size(CODE_PAGES); ++i) cd[i] = iconv_open("UTF-8", CODE_PAGES[i].iconv_name);
    }
};

// One character of `page` at `bytes[i]` as UTF-8; `used` gets its length.
// An undefined byte reads as U+FFFD.
std::string decode_one(iconv_t cd, std::string_view bytes, std::size_t i, std::size_t& used) {
    for (std::size_t n = 1; n <= 2 && i + n <= bytes.size(); ++n) {
        char in[2];
        bytes.substr(i, n).copy(in, n);
        char out[8];
        char* from = in;
        std::size_t from_left = n;
        char* to = out;
        std::size_t to_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1) && from_left == 0) {
            used = n;
            return std::string(out, sizeof out - to_left);
        }
    }
    used = 1;
    return "\xEF\xBF\xBD";
}

// A page escape at `text[i]` (sets `page`, shows nothing) or "^^" (one
// caret): the bytes it takes, or 0 when neither stands there.
std::size_t read_escape(std::string_view text, std::size_t i, std::string& shown, std::size_t& page) {
    if (text[i] != '^' || i + 1 == text.size()) return 0;
    if (const CodePage* p = code_page_of_escape(text[i + 1])) {
        page = static_cast<std::size_t>(p - CODE_PAGES);
        return 2;
    }
    if (text[i + 1] != '^') return 0;
    shown += '^';
    return 2;
}

// What a player sees of converted bytes; carets as single carets.
std::string shown_from_pages(const Decoders& d, std::string_view bytes) {
    std::string shown;
    std::size_t page = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (const std::size_t taken = read_escape(bytes, i, shown, page)) {
            i += taken;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {  // no page has a lead byte below 0x80
            shown += c;
            ++i;
            continue;
        }
        std::size_t used = 1;
        shown += decode_one(d.cd[page], bytes, i, used);
        i += used;
    }
    return shown;
}

// What the operator meant by a UTF-8 text: page escapes show nothing, "^^"
// is one caret.
std::string shown_from_utf8(std::string_view text) {
    std::string shown;
    std::size_t page = 0;  // of no matter: UTF-8 characters are whole in every page
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t taken = read_escape(text, i, shown, page)) {
            i += taken;
            continue;
        }
        shown += text[i++];
    }
    return shown;
}

std::vector<std::string_view> lines_of(std::string_view file) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= file.size()) {
        const std::size_t feed = file.find('\n', start);
        if (feed == std::string_view::npos) {
            lines.push_back(file.substr(start));
            break;
        }
        lines.push_back(file.substr(start, feed - start));
        start = feed + 1;
    }
    return lines;
}

bool shown_setting_on(int line) {
    for (const SettingSlot& slot : SETTING_SLOTS) {
        if (slot.line == line) return shown_to_players(slot);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PageEncoder encoder;
    static const Decoders decoders;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const ConvertedFile converted = convert_settings_file(file, encoder);

    const auto before = lines_of(file);
    const auto after = lines_of(converted.bytes);
    FUZZ_CHECK(before.size() == after.size(), "%zu lines became %zu", before.size(), after.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        const int line = static_cast<int>(k) + 1;
        std::string_view in = before[k];
        std::string_view out = after[k];
        // A carriage return before the line feed is the line end's.
        const bool cr = k + 1 < before.size() && !in.empty() && in.back() == '\r';
        if (cr) {
            FUZZ_CHECK(!out.empty() && out.back() == '\r', "line %d lost its CR", line);
            in.remove_suffix(1);
            out.remove_suffix(1);
        }
        const bool converts = shown_setting_on(line) && saved_as_utf8(in);
        if (!converts) {
            FUZZ_CHECK(in == out, "line %d changed though it is not a shown text saved as UTF-8", line);
            continue;
        }
        bool refused_here = false;
        for (const Unconvertible& u : converted.refused) refused_here = refused_here || u.line == line;
        if (refused_here) continue;
        const std::string meant = shown_from_utf8(in);
        const std::string seen = shown_from_pages(decoders, out);
        FUZZ_CHECK(meant == seen, "line %d: \"%s\" reads as \"%s\"", line, meant.c_str(), seen.c_str());
    }
    return 0;
}
