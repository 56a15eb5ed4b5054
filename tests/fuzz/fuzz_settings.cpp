// Arbitrary bytes as the settings file, read by read_settings.
//
// Checked against a model of the line reader written here from the rules:
// a line ends at a line feed, or at a carriage return directly before one;
// a value holds at most 99 bytes, and a longer line keeps its first 99 and
// empties every later value; the end of the file ends the last line, and a
// read that finds nothing left empties every later value. Every field is
// zero-terminated within its 100 bytes. The port text, converted, equals what
// strtol gives, clamped to a signed 32-bit number and cut to 16 bits.
//
// Below line 36, the named lines (track_lights, light_from) and the lines
// that look like a mistyped name: the reader's result is checked for what
// must hold whatever the bytes. A mode is off, main or layout with a group
// of 0 to 63; light_from is anyone or admins; a setting away from its
// default was set by a line past 36; a refusal leaves every named setting at
// its default, on a line past 36, and is worded within its room,
// zero-terminated, starting with the file's name; a lookalike line is past
// 36, on no line that set a setting, names a setting of the table, and its
// line fits its room; nothing is read below a stream that failed among the
// 36.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "settings.h"
#include "named_settings.h"
#include "setting_words.h"

namespace {

struct LineReader {
    const std::uint8_t* bytes;
    std::size_t len;
    std::size_t pos = 0;
    bool failed = false;

    std::string next() {
        std::string value;
        if (failed) return value;
        for (;;) {
            if (pos == len) {
                if (value.empty()) failed = true;
                return value;
            }
            if (bytes[pos] == '\n') {
                ++pos;
                return value;
            }
            if (bytes[pos] == '\r' && pos + 1 < len && bytes[pos + 1] == '\n') {
                pos += 2;
                return value;
            }
            if (value.size() == 99) {
                failed = true;
                return value;
            }
            value += static_cast<char>(bytes[pos++]);
        }
    }
};

std::uint16_t port_by_strtol(const char* text) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size),
                          std::ios::in | std::ios::binary);
    SettingsReport report;
    const Settings settings = read_settings(in, &report);

    LineReader model{data, size};
    std::string values[37];
    for (int line = 1; line <= 36; ++line) values[line] = model.next();

    for (const SettingSlot& slot : SETTING_SLOTS) {
        const char* field = settings.*(slot.field);
        const std::string& want = values[slot.line];
        FUZZ_CHECK(want.size() <= 99, "model gave a value of %zu bytes", want.size());
        FUZZ_CHECK(std::memcmp(field, want.data(), want.size()) == 0, "%s (line %d) differs", slot.name, slot.line);
        FUZZ_CHECK(field[want.size()] == '\0', "%s (line %d) is longer than %zu bytes", slot.name, slot.line,
                   want.size());
        FUZZ_CHECK(field[SETTING_MAX_LEN] == '\0', "%s is not terminated within 100 bytes", slot.name);
        FUZZ_CHECK(std::strlen(field) <= 99, "%s holds more than 99 characters", slot.name);
    }

    const TrackLights& lights = settings.track_lights;
    const bool known_mode = lights.mode == TrackLightsMode::off || lights.mode == TrackLightsMode::main ||
                            lights.mode == TrackLightsMode::layout;
    FUZZ_CHECK(known_mode, "track_lights mode %u", static_cast<unsigned>(lights.mode));
    FUZZ_CHECK(lights.group <= 63, "track_lights group %u", static_cast<unsigned>(lights.group));
    FUZZ_CHECK(lights.mode == TrackLightsMode::layout || lights.group == 0, "a group without layout");
    FUZZ_CHECK((lights.mode == TrackLightsMode::off) || report.track_lights_line > 36,
               "lights on from line %d", report.track_lights_line);
    const LightFrom from = settings.light_from;
    FUZZ_CHECK(from == LightFrom::anyone || from == LightFrom::admins, "light_from %u", static_cast<unsigned>(from));
    FUZZ_CHECK(from == LightFrom::anyone || report.light_from_line > 36, "admins from line %d", report.light_from_line);
    if (model.failed) {
        FUZZ_CHECK(lights.mode == TrackLightsMode::off && from == LightFrom::anyone &&
                       report.fault == SettingFault::none && report.track_lights_line == 0 &&
                       report.light_from_line == 0 && report.lookalike_count == 0,
                   "a line below a failed stream was read");
    }
    FUZZ_CHECK(report.lookalike_count >= 0, "lookalikes %d", report.lookalike_count);
    for (int i = 0; i < report.lookalike_count && i < LOOKALIKES_KEPT; ++i) {
        const Lookalike& seen = report.lookalikes[i];
        FUZZ_CHECK(seen.line > 36 && seen.line != report.track_lights_line && seen.line != report.light_from_line,
                   "lookalike on line %d", seen.line);
        FUZZ_CHECK(i == 0 || seen.line > report.lookalikes[i - 1].line, "lookalikes out of file order");
        FUZZ_CHECK(seen.setting < NAMED_SETTING_COUNT, "lookalike of setting %u", static_cast<unsigned>(seen.setting));
        FUZZ_CHECK(seen.word_length < sizeof seen.word && seen.word[seen.word_length] == '\0',
                   "lookalike word of %zu bytes", seen.word_length);
        char said[SETTING_FAULT_TEXT_SIZE];
        std::memset(said, 'x', sizeof said);
        lookalike_line(seen, said, sizeof said);
        FUZZ_CHECK(strnlen(said, sizeof said) + 1 < sizeof said, "a lookalike's line fills its room");
        FUZZ_CHECK(std::strncmp(said, "*orvandel.tovek line ", 21) == 0, "the lookalike's line: %s", said);
    }
    if (report.fault != SettingFault::none) {
        FUZZ_CHECK(lights.mode == TrackLightsMode::off && report.track_lights_line == 0, "a refusal turned lights on");
        FUZZ_CHECK(from == LightFrom::anyone && report.light_from_line == 0, "a refusal kept the light for admins");
        FUZZ_CHECK(report.fault_setting < NAMED_SETTING_COUNT, "refused setting %u",
                   static_cast<unsigned>(report.fault_setting));
        FUZZ_CHECK(report.fault_line > 36, "refusal on line %d", report.fault_line);
        FUZZ_CHECK(report.fault_length <= SETTING_MAX_LEN, "refused text of %zu bytes", report.fault_length);
        char line[SETTING_FAULT_TEXT_SIZE];
        std::memset(line, 'x', sizeof line);
        setting_fault_line(report, line, sizeof line);
        const std::size_t len = strnlen(line, sizeof line);
        // Shorter than the room by more than its zero byte: nothing was cut.
        FUZZ_CHECK(len + 1 < sizeof line, "the refusal's line fills its room of %zu bytes", sizeof line);
        FUZZ_CHECK(std::strncmp(line, "*orvandel.tovek line ", 21) == 0, "the refusal's line: %s", line);
    }

    const std::uint16_t port = port_number(settings.port);
    const std::uint16_t want_port = port_by_strtol(settings.port);
    FUZZ_CHECK(port == want_port, "port %u, strtol gives %u for \"%s\"", port, want_port, settings.port);
    return 0;
}
