// The settings file as the program reads it: positional lines, the
// 99-character limit, line ends, and the port conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "settings.h"

namespace {

// The file's format, written out here rather than taken from the reader's
// own table: which line holds which setting.
struct FileLine {
    // Counted from 1, like the lines in SETTING_SLOTS and in report.long_line.
    int line;
    const char* name;
    // A pointer to member, so that one loop can read any setting as s.*(f.field) without a switch
    // over names.
    SettingText Settings::*field;
};
const FileLine FILE_LINES[] = {
    {2, "host", &Settings::host},
    {5, "port", &Settings::port},
    {8, "admin_password", &Settings::admin_password},
    {11, "light_message", &Settings::light_message},
    {14, "facebook_text", &Settings::facebook_text},
    {17, "web_text", &Settings::web_text},
    {20, "welcome_extra_text", &Settings::welcome_extra_text},
    {23, "info_line_1", &Settings::info_line_1},
    {24, "info_line_2", &Settings::info_line_2},
    {25, "info_line_3", &Settings::info_line_3},
    {26, "info_line_4", &Settings::info_line_4},
    {27, "info_line_5", &Settings::info_line_5},
    {30, "server_name", &Settings::server_name},
    {33, "panel_text_a", &Settings::panel_text_a},
    {36, "panel_text_b", &Settings::panel_text_b},
};
constexpr std::size_t USED_LINES = sizeof FILE_LINES / sizeof FILE_LINES[0];

// A file from per-line values; lines not given are empty.
std::string file_of(std::initializer_list<std::pair<int, std::string>> values, int lines = 36,
                    const std::string& end = "\n") {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
        // Two values for the same line number are joined, and a number above lines is silently
        // left out, so callers give each line once and within range.
        for (const auto& v : values) {
            if (v.first == line) text += v.second;
        }
        // The last line is ended as well; a test that needs an unended last line asks for one line
        // fewer and appends its own text.
        text += end;
    }
    return text;
}

// Every used line holds its own name, every other line a label, so a shifted
// value shows at once.
std::string named_file(const std::string& end = "\n", int lines = 36) {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
        std::string value = "label " + std::to_string(line);
        for (const auto& f : FILE_LINES) {
            if (f.line == line) value = f.name;
        }
        text += value + end;
    }
    return text;
}

// report is optional and goes to read_settings as given, null included.
Settings parse(const std::string& text, SettingsReport* report = nullptr) {
    std::istringstream in(text);
    return read_settings(in, report);
}

// Null means that the format ignores this line; EveryOtherLineIsReadAndIgnored picks its lines by
// that.
const FileLine* used_line(int line) {
    for (const auto& f : FILE_LINES) {
        if (f.line == line) return &f;
    }
    return nullptr;
}

// A value that no other line carries.
std::string distinct_value(int line) { return "value of line " + std::to_string(line); }

// Fills one line at a time and then looks at all fifteen settings, so a value that lands twice or
// in a neighbour is caught as surely as one that is lost.
TEST(Settings, EachUsedLineLandsInItsSettingAndNowhereElse) {
    for (const auto& row : FILE_LINES) {
        const Settings s = parse(file_of({{row.line, distinct_value(row.line)}}));
        for (const auto& other : FILE_LINES) {
            const bool own = other.line == row.line;
            EXPECT_EQ(std::string(s.*(other.field)), own ? distinct_value(row.line) : "")
                << "only line " << row.line << " filled, which holds " << row.name << ": " << other.name
                << " (line " << other.line << ") " << (own ? "must hold its value" : "must stay empty");
        }
        if (row.line != 5) {
            EXPECT_EQ(port_number(s.port), 0) << "only line " << row.line << " filled: an empty port line is port 0";
        }
    }
}

TEST(Settings, EveryOtherLineIsReadAndIgnored) {
    for (int line = 1; line <= 36; ++line) {
        if (used_line(line) != nullptr) continue;
        SettingsReport report;
        const Settings s = parse(file_of({{line, distinct_value(line)}}), &report);
        for (const auto& f : FILE_LINES) {
            EXPECT_STREQ(s.*(f.field), "") << "only ignored line " << line << " filled, yet " << f.name << " (line "
                                           << f.line << ") took a value";
        }
        // An ignored line is still counted: the reader has to pass over it to keep the later lines
        // in position.
        EXPECT_EQ(report.lines_read, 36) << "ignored line " << line;
    }
}

// vistrelle-check explains a file through the reader's table; it must say
// the same as the format.
TEST(Settings, TheReadersTableNamesTheSameLines) {
    // Stops the test when the tables differ in length, since the loop indexes both up to
    // USED_LINES.
    ASSERT_EQ(sizeof SETTING_SLOTS / sizeof SETTING_SLOTS[0], USED_LINES);
    for (std::size_t i = 0; i < USED_LINES; ++i) {
        const FileLine& want = FILE_LINES[i];
        EXPECT_EQ(SETTING_SLOTS[i].line, want.line) << "entry " << i + 1 << " should be line " << want.line;
        EXPECT_STREQ(SETTING_SLOTS[i].name, want.name) << "line " << want.line;
        // Compares the members themselves, so an entry with the right line and name that fills
        // another setting still fails.
        EXPECT_TRUE(SETTING_SLOTS[i].field == want.field) << "line " << want.line << " should fill " << want.name;
    }
}

TEST(Settings, CrLfLineEndsGiveTheSameValuesAsLf) {
    // Each used line holds its own name, so a CR left on a value would make crlf differ from lf in
    // that setting.
    Settings lf = parse(named_file("\n"));
    Settings crlf = parse(named_file("\r\n"));
    for (const auto& slot : FILE_LINES) EXPECT_STREQ(crlf.*(slot.field), lf.*(slot.field)) << slot.name;
    // A 99-character value ended by CR LF is still a whole line, not a long one.
    Settings full = parse(file_of({{14, std::string(99, 'f')}, {17, "web"}}, 36, "\r\n"));
    EXPECT_EQ(std::string(full.facebook_text), std::string(99, 'f'));
    EXPECT_STREQ(full.web_text, "web");
}

// A positional value goes out as bytes, so only a CR right before a LF is the
// line's end; any other CR, the one that ends the file's last line included,
// is part of the value. (A named line below 36 is a word and drops that last
// CR: LightFromSetting.AcceptedValues.)
TEST(Settings, CarriageReturnNotBeforeLineFeedIsKept) {
    struct Case {
        std::string text;
        SettingText Settings::*field;
        std::string value;
        const char* why;
    };
    const Case cases[] = {
        {file_of({{2, "a\rb"}}), &Settings::host, "a\rb", "a CR inside a value"},
        {file_of({{5, "1\r"}}), &Settings::port, "1", "\"1\" CR LF: the CR belongs to the line end"},
        {file_of({{2, "h"}}, 35) + "panel b\r", &Settings::panel_text_b, "panel b\r",
         "a lone CR ending line 36, the file's last: no LF follows it, so it is the value's"},
        {file_of({}, 13) + "fb\r", &Settings::facebook_text, "fb\r", "the same on a shorter file's last line"},
    };
    for (const Case& c : cases) {
        const Settings s = parse(c.text);
        EXPECT_EQ(std::string(s.*(c.field)), c.value) << c.why;
    }
}

TEST(Settings, LineOfNinetyNineIsWholeAndTheNextLineIsRead) {
    Settings s = parse(file_of({{14, std::string(99, 'x')}, {17, "web"}}));
    EXPECT_EQ(std::string(s.facebook_text), std::string(99, 'x'));
    EXPECT_STREQ(s.web_text, "web");
}

TEST(Settings, LongLineKeepsNinetyNineAndEmptiesEveryLaterValue) {
    std::string text = named_file();
    // Replace line 14 (facebook_text) with 100 characters.
    std::istringstream lines(text);
    std::string rebuilt, line;
    for (int n = 1; std::getline(lines, line); ++n) rebuilt += (n == 14 ? std::string(100, 'F') : line) + "\n";
    SettingsReport report;
    Settings s = parse(rebuilt, &report);
    EXPECT_STREQ(s.host, "host");
    EXPECT_STREQ(s.port, "port");
    EXPECT_STREQ(s.admin_password, "admin_password");
    EXPECT_STREQ(s.light_message, "light_message");
    EXPECT_EQ(std::string(s.facebook_text), std::string(99, 'F'));
    for (const auto& slot : FILE_LINES) {
        if (slot.line > 14) {
            EXPECT_STREQ(s.*(slot.field), "") << slot.name << " should be emptied";
        }
    }
    // The number of the line that was too long; 0 means that there was none, as the test with long
    // notes expects.
    EXPECT_EQ(report.long_line, 14);
}

TEST(Settings, LongIgnoredFirstLineEmptiesEverything) {
    Settings s = parse(std::string(100, '#') + "\n" + named_file().substr(named_file().find('\n') + 1));
    for (const auto& slot : FILE_LINES) EXPECT_STREQ(s.*(slot.field), "") << slot.name;
    EXPECT_EQ(port_number(s.port), 0);
}

TEST(Settings, ShortFileLeavesTheRestEmpty) {
    Settings s = parse(file_of({{2, "10.0.0.1"}, {5, "29999"}}, 5));
    EXPECT_STREQ(s.host, "10.0.0.1");
    EXPECT_STREQ(s.port, "29999");
    for (const auto& slot : FILE_LINES) {
        if (slot.line > 5) {
            EXPECT_STREQ(s.*(slot.field), "") << slot.name;
        }
    }
}

TEST(Settings, LastLineWithoutLineFeedCounts) {
    Settings s = parse(file_of({{2, "h"}}, 35) + "panel b");
    EXPECT_STREQ(s.panel_text_b, "panel b");
    EXPECT_STREQ(s.host, "h");
}

// Below line 36 only a track_lights line is read; notes of any length
// change no positional value and leave the lights off.
TEST(Settings, LinesAfterTheThirtySixthChangeNoPositionalValue) {
    std::string base = named_file();
    Settings plain = parse(base);
    SettingsReport report;
    Settings longer =
        parse(base + std::string(500, 'z') + "\nmore\n" + std::string(150, 'y') + "\nend\n", &report);
    for (const auto& slot : FILE_LINES) EXPECT_STREQ(longer.*(slot.field), plain.*(slot.field)) << slot.name;
    EXPECT_EQ(longer.track_lights.mode, TrackLightsMode::off);
    EXPECT_EQ(report.fault, SettingFault::none);
    EXPECT_EQ(report.long_line, 0) << "a long note below line 36 is not a long setting line";
}

TEST(Settings, MissingAndEmptyFilesGiveEmptyValues) {
    // A stream that failed to open gives no lines, and read_settings has to treat that like an
    // empty text rather than leave values unset.
    std::ifstream missing("/nonexistent-dir/orvandel.tovek");
    Settings a = read_settings(missing);
    Settings b = parse("");
    for (const auto& slot : FILE_LINES) {
        EXPECT_STREQ(a.*(slot.field), "") << slot.name;
        EXPECT_STREQ(b.*(slot.field), "") << slot.name;
    }
}

TEST(Settings, BlanksAndPercentSignsStayPartOfTheValue) {
    // The value is kept byte for byte: no blanks are trimmed, and %s is text, not a format.
    Settings s = parse(file_of({{2, " 127.0.0.1 "}, {14, "100% %s"}}));
    EXPECT_STREQ(s.host, " 127.0.0.1 ");
    EXPECT_STREQ(s.facebook_text, "100% %s");
}

struct PortCase {
    const char* text;
    int port;
    const char* why;
};

TEST(Settings, PortConvertsLikeStrtolThenKeepsTheLowSixteenBits) {
    // The clamp comes before the cut to 16 bits, and the rows tell the two apart: 2147483648 cut
    // alone would give 0, but clamped to 2147483647 (0x7FFFFFFF) it gives 0xFFFF, 65535. In the
    // same way -21474836470 cut alone would leave 10, but clamped it leaves 0.
    const PortCase cases[] = {
        {"10000", 10000, "plain digits"},
        {"   10000", 10000, "leading blanks are skipped"},
        {"\t10000", 10000, "a leading tab is white space too"},
        {"\r29999", 29999, "a carriage return, the last of strtol's white space, is skipped"},
        {"\n\v\f29999", 29999, "line feed, vertical tab and form feed are white space too"},
        {"\x0E" "29999", 0, "the control character after CR is no white space"},
        {"10000abc", 10000, "digits end at the first other character"},
        {"10000 ", 10000, "a trailing blank ends the number"},
        {"", 0, "empty gives 0"},
        {"abc", 0, "text that starts with a letter gives 0"},
        {"+29999", 29999, "a plus sign is taken"},
        {"65535", 65535, "the largest port"},
        {"65536", 0, "one past 16 bits wraps to 0"},
        {"65537", 1, "and on to 1"},
        {"-1", 65535, "minus one is all sixteen bits"},
        {"99999999999", 65535, "beyond 32 bits clamps to 2147483647, whose low bits are 65535"},
        {"-99999999999", 0, "below 32 bits clamps to -2147483648, whose low bits are 0"},
        {"-21474836470", 0, "ten times the lowest 32-bit number, one digit past it: clamps to 0 too"},
        {"-2147483649", 0, "one below the lowest 32-bit number clamps"},
        {"-2147483647", 1, "the lowest but one is taken as it is: low bits 1"},
        {"2147483648", 65535, "one above the highest 32-bit number clamps to it"},
        {"- 5", 0, "a sign must be followed by digits"},
    };
    for (const auto& c : cases) EXPECT_EQ(port_number(c.text), c.port) << '"' << c.text << "\": " << c.why;
}

}  // namespace
