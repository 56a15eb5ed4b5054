#include "settings.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>

#include "named_settings.h"

namespace {

enum class Read { line, long_line, failed };

// One line into `out` (zero-terminated). A line feed, or a carriage return
// directly before it, ends the line and is never part of the value.
Read read_line(std::istream& in, SettingText& out) {
    using traits = std::istream::traits_type;
    std::size_t n = 0;
    out[0] = '\0';
    for (;;) {
        int c = in.peek();
        if (c == traits::eof()) {
            if (n == 0) return Read::failed;
            in.clear();  // the value stands; the next read meets the end and fails
            return Read::line;
        }
        if (c == '\r') {
            in.get();
            if (in.peek() == '\n') {
                in.get();
                return Read::line;
            }
            in.unget();
        } else if (c == '\n') {
            in.get();
            return Read::line;
        }
        if (n == SETTING_MAX_LEN) return Read::long_line;
        out[n++] = static_cast<char>(in.get());
        out[n] = '\0';
    }
}

}  // namespace

Settings read_settings(std::istream& in, SettingsReport* report) {
    Settings settings;
    std::memset(&settings, 0, sizeof settings);
    SettingsReport seen;
    bool failed = !in.good();
    const SettingSlot* next = SETTING_SLOTS;
    const SettingSlot* const end = std::end(SETTING_SLOTS);
    for (int line = 1; line <= SETTINGS_LINES; ++line) {
        SettingText value = {};
        if (!failed) {
            Read r = read_line(in, value);
            if (r != Read::failed) seen.lines_read = line;
            if (r == Read::long_line) seen.long_line = line;
            failed = r != Read::line;
        }
        if (next != end && next->line == line) {
            std::memcpy(settings.*(next->field), value, sizeof value);
            ++next;
        }
    }
    // Below the 36 lines only the named lines are read; a stream that failed
    // above leaves each at its default, as it leaves every later value empty.
    if (!failed) read_named_settings(in, SETTINGS_LINES + 1, settings, seen);
    if (report != nullptr) *report = seen;
    return settings;
}

std::uint16_t port_number(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= INT_MAX) value = value * 10 + (*p - '0');  // past INT_MAX it only clamps
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}
