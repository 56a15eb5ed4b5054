#include "settings_convert.h"


#include "utf8.h"

namespace {

// U+0080 to U+009F: control characters, which Windows would map to the
// undefined bytes of some pages and glibc refuses; no page shows them.
bool is_c1_control(std::string_view character) {
    return character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
           static_cast<unsigned char>(character[1]) < 0xA0;
}

const SettingSlot* slot_on_line(int line) {
    for (const SettingSlot& slot : SETTING_SLOTS) {
        if (slot.line == line) return &slot;
    }
    return nullptr;
}

}  // namespace

bool shown_to_players(const SettingSlot& slot) {
    return slot.field != &Settings::host && slot.field != &Settings::port && slot.field != &Settings::admin_password;
}

std::string convert_text(std::string_view text, int line, PageEncoder& encoder, std::vector<Unconvertible>& refused,
                         int* characters) {
    std::string out;
    const CodePage* page = &FIRST_CODE_PAGE;
    bool lone_caret = false;  // the byte just written is a caret that starts nothing
    int column = 1;
    for (std::size_t i = 0; i < text.size(); ++column) {
        if (text[i] == '^' && i + 1 < text.size()) {
            const char next = text[i + 1];
            const CodePage* escaped_page = code_page_of_escape(next);
            if (next == '^' || escaped_page != nullptr) {
                if (escaped_page != nullptr) page = escaped_page;
                out.append(text.substr(i, 2));
                i += 2;
                ++column;
                lone_caret = false;
                continue;
            }
        }
        const std::size_t length = utf8_length(text, i);
        if (length == 0) {
            lone_caret = text[i] == '^';
            out += text[i++];
            continue;
        }
        const bool caret_before = lone_caret;
        lone_caret = false;
        const std::string_view character = text.substr(i, length);
        i += length;
        if (is_c1_control(character)) {
            refused.push_back({line, column, std::string(character)});
            continue;
        }
        if (encoder.encode(character, *page, out)) {
            if (characters != nullptr) ++*characters;
            continue;
        }
        const CodePage* found = nullptr;
        std::string bytes;
        for (const CodePage& other : CODE_PAGES) {
            if (&other != page && encoder.encode(character, other, bytes)) {
                found = &other;
                break;
            }
        }
        if (found == nullptr) {
            refused.push_back({line, column, std::string(character)});
            continue;
        }
        // A caret the operator wrote just before would pair with the escape's
        // and turn it into "^^" and a letter: it is written as "^^" itself.
        if (caret_before) out += '^';
        out += '^';
        out += found->escape;
        out += bytes;
        page = found;
        if (characters != nullptr) ++*characters;
    }
    return out;
}

ConvertedFile convert_settings_file(std::string_view file, PageEncoder& encoder) {
    ConvertedFile result;
    int line = 1;
    for (std::size_t start = 0; start < file.size(); ++line) {
        const std::size_t feed = file.find('\n', start);
        std::size_t end = feed == std::string_view::npos ? file.size() : feed;
        // A carriage return before the line feed belongs to the line end.
        if (feed != std::string_view::npos && end > start && file[end - 1] == '\r') --end;
        const std::string_view value = file.substr(start, end - start);
        const SettingSlot* slot = slot_on_line(line);
        if (slot != nullptr && shown_to_players(*slot) && saved_as_utf8(value)) {
            const std::string converted = convert_text(value, line, encoder, result.refused, &result.characters);
            result.lines += converted != value;
            result.bytes += converted;
        } else {
            result.bytes += value;
        }
        const std::size_t next = feed == std::string_view::npos ? file.size() : feed + 1;
        result.bytes += file.substr(end, next - end);  // the line end as it was
        start = next;
    }
    return result;
}
