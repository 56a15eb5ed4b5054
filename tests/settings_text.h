// Reading a settings file from a text in memory, and the reader's words for
// what it refused: what the tests of the named lines below line 36 share.
#pragma once

#include <sstream>
#include <string>

#include "setting_words.h"
#include "settings.h"

// 36 empty positional lines, each ended by `end`, then `below` as it stands
// (its own line ends).
inline std::string file_with(const std::string& below, const std::string& end = "\n") {
    std::string text;
    for (int line = 1; line <= SETTINGS_LINES; ++line) text += end;
    return text + below;
}

// What read_settings gave for a file.
struct Read {
    Settings settings;
    SettingsReport report;
};

inline Read read(const std::string& text) {
    std::istringstream in(text);
    Read r;
    r.settings = read_settings(in, &r.report);
    return r;
}

// The refusal as one sentence, and as the add-on's console line.
inline std::string fault_sentence(const SettingsReport& report) {
    char text[SETTING_FAULT_TEXT_SIZE];
    describe_setting_fault(report, text, sizeof text);
    return text;
}

inline std::string fault_line(const SettingsReport& report) {
    char text[SETTING_FAULT_TEXT_SIZE];
    setting_fault_line(report, text, sizeof text);
    return text;
}
