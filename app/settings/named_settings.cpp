#include "named_settings.h"

#include <cstring>

#include "name_likeness.h"

namespace {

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

// Whether the `len` bytes at `text` are `word` (lower case), in any case.
bool is_word(const char* text, std::size_t len, const char* word) {
    return len == std::strlen(word) && starts_with_word(text, len, word);
}

// track_lights: empty or off, main, or layout and a group of one or two
// digits from 0 to 63.
bool parse_track_lights(const char* value, std::size_t len, Settings& settings) {
    if (len == 0 || is_word(value, len, "off")) {
        settings.track_lights = TrackLights{TrackLightsMode::off, 0};
        return true;
    }
    if (is_word(value, len, "main")) {
        settings.track_lights = TrackLights{TrackLightsMode::main, 0};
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
    settings.track_lights = TrackLights{TrackLightsMode::layout, static_cast<std::uint8_t>(group)};
    return true;
}

// light_from: empty or anyone, or admins.
bool parse_light_from(const char* value, std::size_t len, Settings& settings) {
    if (len == 0 || is_word(value, len, "anyone")) {
        settings.light_from = LightFrom::anyone;
        return true;
    }
    if (is_word(value, len, "admins")) {
        settings.light_from = LightFrom::admins;
        return true;
    }
    return false;
}

// reaction_times: empty or off, or on.
bool parse_reaction_times(const char* value, std::size_t len, Settings& settings) {
    if (len == 0 || is_word(value, len, "off")) {
        settings.reaction_times = ReactionTimes::off;
        return true;
    }
    if (is_word(value, len, "on")) {
        settings.reaction_times = ReactionTimes::on;
        return true;
    }
    return false;
}

// One line below the positional ones: its bytes after the leading blanks
// (the first 99 of them), and its length, leading blanks counted and its
// end not.
struct TailLine {
    char text[SETTING_MAX_LEN + 1];
    std::size_t stored;
    std::size_t length;
};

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

// The row whose name is the line's first word, or NAMED_SETTING_COUNT. A
// word ends at a blank, at "=" and at ":", so that "track_lights: main" is
// refused as a mistyped setting rather than passed over as a note.
std::size_t named_row(const TailLine& line) {
    for (std::size_t row = 0; row < NAMED_SETTING_COUNT; ++row) {
        const char* name = NAMED_SETTINGS[row].name;
        const std::size_t n = std::strlen(name);
        if (!starts_with_word(line.text, line.stored, name)) continue;
        if (line.stored == n) return row;
        const char next = line.text[n];
        if (is_blank(next) || next == '=' || next == ':') return row;
    }
    return NAMED_SETTING_COUNT;
}

// Notes the line in `report` when the words before its first "=" or ":"
// look like a setting's name (name_likeness.h).
void note_lookalike(const TailLine& line, int number, SettingsReport& report) {
    std::size_t end = 0;
    while (end < line.stored && line.text[end] != '=' && line.text[end] != ':') ++end;
    if (end == line.stored) return;
    while (end > 0 && is_blank(line.text[end - 1])) --end;
    Lookalike seen{};
    if (end >= sizeof seen.word) return;  // far longer than any name
    for (std::size_t row = 0; row < NAMED_SETTING_COUNT; ++row) {
        if (!looks_like_name(line.text, end, NAMED_SETTINGS[row].name)) continue;
        if (report.lookalike_count < LOOKALIKES_KEPT) {
            seen.line = number;
            seen.setting = static_cast<std::uint8_t>(row);
            std::memcpy(seen.word, line.text, end);
            seen.word_length = end;
            report.lookalikes[report.lookalike_count] = seen;
        }
        ++report.lookalike_count;
        return;
    }
}

void refuse(SettingsReport& report, std::size_t row, SettingFault fault, int line, const char* text,
            std::size_t len) {
    report.fault = fault;
    report.fault_setting = static_cast<std::uint8_t>(row);
    report.fault_line = line;
    std::memcpy(report.fault_text, text, len);
    report.fault_text[len] = '\0';
    report.fault_length = len;
}

// Reads the named line `line`, of setting `row`, into `settings`; false
// after a refusal written into `report`.
bool take_line(const TailLine& line, std::size_t row, int number, Settings& settings, SettingsReport& report) {
    const NamedSetting& setting = NAMED_SETTINGS[row];
    if (report.*(setting.line) != 0) {
        refuse(report, row, SettingFault::twice, number, line.text, line.stored);
        report.fault_first_line = report.*(setting.line);
        return false;
    }
    if (line.length > SETTING_MAX_LEN) {
        refuse(report, row, SettingFault::long_line, number, line.text, line.stored);
        return false;
    }
    std::size_t i = std::strlen(setting.name);
    while (i < line.stored && is_blank(line.text[i])) ++i;
    if (i == line.stored || line.text[i] != '=') {
        refuse(report, row, SettingFault::no_equals, number, line.text, line.stored);
        return false;
    }
    ++i;
    while (i < line.stored && is_blank(line.text[i])) ++i;
    std::size_t end = line.stored;
    while (end > i && is_blank(line.text[end - 1])) --end;
    if (!setting.parse(line.text + i, end - i, settings)) {
        refuse(report, row, SettingFault::bad_value, number, line.text + i, end - i);
        return false;
    }
    report.*(setting.line) = number;
    return true;
}

}  // namespace

// Each row: why the setting is a named line rather than a positional one is
// that a file without it must run exactly as before.
const NamedSetting NAMED_SETTINGS[NAMED_SETTING_COUNT] = {
    // Whether the track's own start lights follow !luz; off unless asked.
    {TRACK_LIGHTS_NAME, TRACK_LIGHTS_VALUES, "main", parse_track_lights, &SettingsReport::track_lights_line},
    // Who may start the light with !luz; everyone unless kept for admins.
    {LIGHT_FROM_NAME, LIGHT_FROM_VALUES, "admins", parse_light_from, &SettingsReport::light_from_line},
    // Whether each light ends with the drivers' reaction times and jump
    // starts in the chat; off unless asked, since it asks the simulator for more.
    {REACTION_TIMES_NAME, REACTION_TIMES_VALUES, "on", parse_reaction_times, &SettingsReport::reaction_times_line},
};

void read_named_settings(std::istream& in, int first_line, Settings& settings, SettingsReport& report) {
    TailLine line;
    for (int number = first_line; next_line(in, line); ++number) {
        const std::size_t row = named_row(line);
        if (row == NAMED_SETTING_COUNT) {
            note_lookalike(line, number, report);
            continue;
        }
        if (take_line(line, row, number, settings, report)) continue;
        // A refused file turns nothing on: every named setting at its default.
        for (const NamedSetting& setting : NAMED_SETTINGS) {
            setting.parse("", 0, settings);
            report.*(setting.line) = 0;
        }
        return;
    }
}
