// The settings file as the program reads it: positional lines, the
// 99-character limit, line ends, and the port conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "settings.h"

namespace {

// A file from per-line values; lines not given are empty.
std::string file_of(std::initializer_list<std::pair<int, std::string>> values, int lines = 36,
                    const std::string& end = "\n") {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
        for (const auto& v : values) {
            if (v.first == line) text += v.second;
        }
        text += end;
    }
    return text;
}

// Every used line holds its own name, so a shifted value shows at once.
std::string named_file(const std::string& end = "\n", int lines = 36) {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
        for (const auto& slot : SETTING_SLOTS) {
            if (slot.line == line) text += slot.name;
        }
        if (text.empty() || text.back() == '\n') text += "label " + std::to_string(line);
        text += end;
    }
    return text;
}

Settings parse(const std::string& text, SettingsReport* report = nullptr) {
    std::istringstream in(text);
    return read_settings(in, report);
}

std::string value(const Settings& s, int line) {
    for (const auto& slot : SETTING_SLOTS) {
        if (slot.line == line) return s.*(slot.field);
    }
    return "?";
}

TEST(Settings, EachUsedLineLandsInItsField) {
    Settings s = parse(named_file());
    for (const auto& slot : SETTING_SLOTS) EXPECT_STREQ(s.*(slot.field), slot.name) << "line " << slot.line;
}

TEST(Settings, CrLfLineEndsGiveTheSameValuesAsLf) {
    Settings lf = parse(named_file("\n"));
    Settings crlf = parse(named_file("\r\n"));
    for (const auto& slot : SETTING_SLOTS) EXPECT_STREQ(crlf.*(slot.field), lf.*(slot.field)) << slot.name;
    // A 99-character value ended by CR LF is still a whole line, not a long one.
    Settings full = parse(file_of({{14, std::string(99, 'f')}, {17, "web"}}, 36, "\r\n"));
    EXPECT_EQ(std::string(full.facebook_text), std::string(99, 'f'));
    EXPECT_STREQ(full.web_text, "web");
}

TEST(Settings, CarriageReturnNotBeforeLineFeedIsKept) {
    Settings s = parse(file_of({{2, "a\rb"}, {5, "1\r"}}, 36, "\n"));
    EXPECT_STREQ(s.host, "a\rb");
    EXPECT_STREQ(s.port, "1");  // "1" CR LF: the CR belongs to the line end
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
    for (const auto& slot : SETTING_SLOTS) {
        if (slot.line > 14) {
            EXPECT_STREQ(s.*(slot.field), "") << slot.name << " should be emptied";
        }
    }
    EXPECT_EQ(report.long_line, 14);
}

TEST(Settings, LongIgnoredFirstLineEmptiesEverything) {
    Settings s = parse(std::string(100, '#') + "\n" + named_file().substr(named_file().find('\n') + 1));
    for (const auto& slot : SETTING_SLOTS) EXPECT_STREQ(s.*(slot.field), "") << slot.name;
    EXPECT_EQ(port_number(s.port), 0);
}

TEST(Settings, ShortFileLeavesTheRestEmpty) {
    Settings s = parse(file_of({{2, "10.0.0.1"}, {5, "29999"}}, 5));
    EXPECT_STREQ(s.host, "10.0.0.1");
    EXPECT_STREQ(s.port, "29999");
    for (const auto& slot : SETTING_SLOTS) {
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

TEST(Settings, LinesAfterTheThirtySixthAreNeverRead) {
    std::string base = named_file();
    Settings plain = parse(base);
    Settings longer = parse(base + std::string(500, 'z') + "\nmore\n" + std::string(150, 'y') + "\nend\n");
    for (const auto& slot : SETTING_SLOTS) EXPECT_STREQ(longer.*(slot.field), plain.*(slot.field)) << slot.name;
}

TEST(Settings, MissingAndEmptyFilesGiveEmptyValues) {
    std::ifstream missing("/nonexistent-dir/orvandel.tovek");
    Settings a = read_settings(missing);
    Settings b = parse("");
    for (const auto& slot : SETTING_SLOTS) {
        EXPECT_STREQ(a.*(slot.field), "") << slot.name;
        EXPECT_STREQ(b.*(slot.field), "") << slot.name;
    }
}

TEST(Settings, BlanksAndPercentSignsStayPartOfTheValue) {
    Settings s = parse(file_of({{2, " 127.0.0.1 "}, {14, "100% %s"}}));
    EXPECT_STREQ(s.host, " 127.0.0.1 ");
    EXPECT_STREQ(s.facebook_text, "100% %s");
    EXPECT_EQ(value(s, 14), "100% %s");
}

struct PortCase {
    const char* text;
    int port;
    const char* why;
};

TEST(Settings, PortConvertsLikeStrtolThenKeepsTheLowSixteenBits) {
    const PortCase cases[] = {
        {"10000", 10000, "plain digits"},
        {"   10000", 10000, "leading blanks are skipped"},
        {"\t10000", 10000, "a leading tab is white space too"},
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
        {"- 5", 0, "a sign must be followed by digits"},
    };
    for (const auto& c : cases) EXPECT_EQ(port_number(c.text), c.port) << '"' << c.text << "\": " << c.why;
}

}  // namespace
