#include "track_lights_setting.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t NAME_LEN = std::char_traits<char>::length(TRACK_LIGHTS_NAME);
// How much of an over-long line its refusal shows: enough to recognise it.
constexpr std::size_t LONG_LINE_SHOWN = 40;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the `len` bytes at `text` begin with `word` (lower case), in any case.
bool starts_with_word(const char* text, std::size_t len, const char* word) {
    const std::size_t n = std::strlen(word);
    if (len < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(text[i]) != word[i]) return false;
    }
    return true;
}

// One line below the positional ones: its bytes after the leading blanks
// (the first 99 of them), and its length, leading blanks counted and its
// end not.
struct TailLine {
    char text[SETTING_MAX_LEN + 1];
    std::size_t stored;
    std::size_t length;
};

// Whether the line's first word is the setting's name. A word ends at a
// blank, at "=" and at ":", so that "track_lights: main" is refused as a
// mistyped setting rather than passed over as a note.
bool names_the_setting(const TailLine& line) {
    if (!starts_with_word(line.text, line.stored, TRACK_LIGHTS_NAME)) return false;
    if (line.stored == NAME_LEN) return true;
    const char next = line.text[NAME_LEN];
    return is_blank(next) || next == '=' || next == ':';
}

// Reads the next line of `in` into `line`. False when the file has ended
// with no byte left.
bool next_line(std::istream& in, TailLine& line) {
    using traits = std::istream::traits_type;
    line.stored = 0;
    line.length = 0;
    bool any = false;
    bool leading = true;
    int last = 0;
    bool last_stored = false;
    for (;;) {
        const int c = in.get();
        if (c == traits::eof()) break;
        any = true;
        if (c == '\n') break;
        ++line.length;
        last = c;
        last_stored = false;
        if (leading && is_blank(static_cast<char>(c))) continue;
        leading = false;
        if (line.stored < SETTING_MAX_LEN) {
            line.text[line.stored++] = static_cast<char>(c);
            last_stored = true;
        }
    }
    // A CR before LF, or last in the file, belongs to the line's end.
    if (last == '\r') {
        --line.length;
        if (last_stored) --line.stored;
    }
    line.text[line.stored] = '\0';
    return any;
}

// The value's meaning, or false when it has none. `value` has no blanks
// at either end.
bool parse_value(const char* value, std::size_t len, TrackLights& lights) {
    if (len == 0 || (len == 3 && starts_with_word(value, len, "off"))) {
        lights = TrackLights{TrackLightsMode::off, 0};
        return true;
    }
    if (len == 4 && starts_with_word(value, len, "main")) {
        lights = TrackLights{TrackLightsMode::main, 0};
        return true;
    }
    constexpr std::size_t WORD = 6;  // "layout"
    if (len <= WORD || !starts_with_word(value, len, "layout") || !is_blank(value[WORD])) return false;
    std::size_t i = WORD;
    while (i < len && is_blank(value[i])) ++i;
    // One or two digits and nothing after them: no sign, no leading zeros
    // past two places, so a value never hides a large number.
    const std::size_t digits = len - i;
    if (digits == 0 || digits > 2) return false;
    unsigned group = 0;
    for (; i < len; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        group = group * 10 + static_cast<unsigned>(value[i] - '0');
    }
    if (group > TRACK_LIGHTS_GROUP_MAX) return false;
    lights = TrackLights{TrackLightsMode::layout, static_cast<std::uint8_t>(group)};
    return true;
}

void refuse(SettingsReport& report, SettingFault fault, int line, const char* text, std::size_t len) {
    report.fault = fault;
    report.fault_line = line;
    std::memcpy(report.fault_text, text, len);
    report.fault_text[len] = '\0';
    report.fault_length = len;
}

// Appends to a zero-terminated text in `out` of `size` bytes, cutting what
// does not fit.
struct Writer {
    char* out;
    std::size_t size;
    std::size_t used;

    void put(const char* text) {
        for (; *text != '\0'; ++text) put_char(*text);
    }
    void put_char(char c) {
        if (used + 1 >= size) return;
        out[used++] = c;
        out[used] = '\0';
    }
    void put_number(int n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", n);
        put(digits);
    }
    // In double quotes, as vistrelle-check shows values: a backslash escape
    // for every byte that is not printable ASCII, so a console shows what
    // the file holds.
    void put_quoted(const char* text, std::size_t len) {
        static const char hex[] = "0123456789ABCDEF";
        put_char('"');
        for (std::size_t i = 0; i < len; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '"' || c == '\\') {
                put_char('\\');
                put_char(static_cast<char>(c));
            } else if (c >= 0x20 && c < 0x7F) {
                put_char(static_cast<char>(c));
            } else if (c == '\t') {
                put("\\t");
            } else if (c == '\r') {
                put("\\r");
            } else {
                put("\\x");
                put_char(hex[c >> 4]);
                put_char(hex[c & 0xF]);
            }
        }
        put_char('"');
    }
};

}  // namespace

void read_track_lights(std::istream& in, int first_line, TrackLights& lights, SettingsReport& report) {
    TailLine line;
    for (int number = first_line; next_line(in, line); ++number) {
        if (!names_the_setting(line)) continue;
        if (report.track_lights_line != 0) {
            refuse(report, SettingFault::twice, number, line.text, line.stored);
            report.fault_first_line = report.track_lights_line;
            report.track_lights_line = 0;
            lights = TrackLights{TrackLightsMode::off, 0};  // neither line is taken
            return;
        }
        if (line.length > SETTING_MAX_LEN) {
            refuse(report, SettingFault::long_line, number, line.text, line.stored);
            return;
        }
        std::size_t i = NAME_LEN;
        while (i < line.stored && is_blank(line.text[i])) ++i;
        if (i == line.stored || line.text[i] != '=') {
            refuse(report, SettingFault::no_equals, number, line.text, line.stored);
            return;
        }
        ++i;
        while (i < line.stored && is_blank(line.text[i])) ++i;
        std::size_t end = line.stored;
        while (end > i && is_blank(line.text[end - 1])) --end;
        TrackLights read{};
        if (!parse_value(line.text + i, end - i, read)) {
            refuse(report, SettingFault::bad_value, number, line.text + i, end - i);
            return;
        }
        lights = read;
        report.track_lights_line = number;
    }
}

void describe_setting_fault(const SettingsReport& report, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    Writer w{out, size, 0};
    switch (report.fault) {
    case SettingFault::none:
        return;
    case SettingFault::bad_value:
        w.put(TRACK_LIGHTS_NAME);
        w.put(" ");
        w.put_quoted(report.fault_text, report.fault_length);
        w.put(" is not one of: ");
        w.put(TRACK_LIGHTS_VALUES);
        return;
    case SettingFault::no_equals:
        w.put("track_lights needs \"=\" before its value, as in track_lights = main; the line reads ");
        w.put_quoted(report.fault_text, report.fault_length);
        w.put(", and the value is one of: ");
        w.put(TRACK_LIGHTS_VALUES);
        return;
    case SettingFault::long_line: {
        const std::size_t shown = report.fault_length < LONG_LINE_SHOWN ? report.fault_length : LONG_LINE_SHOWN;
        w.put("the track_lights line has 100 or more characters (");
        w.put_quoted(report.fault_text, shown);
        w.put(" and more); write track_lights = VALUE with VALUE one of: ");
        w.put(TRACK_LIGHTS_VALUES);
        return;
    }
    case SettingFault::twice:
        w.put("track_lights is set twice, on lines ");
        w.put_number(report.fault_first_line);
        w.put(" and ");
        w.put_number(report.fault_line);
        w.put("; keep one of the two lines");
        return;
    }
}

void setting_fault_line(const SettingsReport& report, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (report.fault == SettingFault::none) return;
    char sentence[SETTING_FAULT_TEXT_SIZE];
    describe_setting_fault(report, sentence, sizeof sentence);
    Writer w{out, size, 0};
    w.put("*");
    w.put(SETTINGS_FILE_NAME);
    w.put(" line ");
    w.put_number(report.fault_line);
    w.put(": ");
    w.put(sentence);
}
