// The named lines below the 36 positional ones, `NAME = VALUE`: one reader
// for all of them, driven by the table NAMED_SETTINGS. Below line 36 the
// file is the operator's own (notes, old values), so only a line whose first
// word is a setting's name is read; a line whose first word merely looks
// like one (name_likeness.h) is noted for a warning; every other line is
// passed over, however long it is.
#pragma once

#include <cstddef>
#include <istream>

#include "settings.h"

// One named setting: how its line reads and where its value goes.
struct NamedSetting {
    const char* name;     // the first word of its line, in any case
    const char* values;   // the values it takes, as its refusal lists them
    const char* example;  // a value for the refusal's "as in NAME = EXAMPLE"
    // Sets the setting in `settings` from `value` (`length` bytes, no blanks
    // at either end); false, leaving `settings` as it was, for a value it
    // does not take. An empty value is the setting's default.
    bool (*parse)(const char* value, std::size_t length, Settings& settings);
    int SettingsReport::*line;  // where the report keeps the line that set it
};

// Every named setting, in the order vistrelle-check shows them.
constexpr std::size_t NAMED_SETTING_COUNT = 3;
extern const NamedSetting NAMED_SETTINGS[NAMED_SETTING_COUNT];

// Reads `in` to its end, whose next line is file line `first_line`, for the
// named lines. A line is one when its first word, after blanks (spaces and
// tabs) and up to a blank, "=" or ":", is a setting's name in any case; "="
// and the value follow, blanks around each allowed. A line ends at LF, CR
// LF, or the end of the file (a last CR there is the line's end too). Sets
// each setting and its line in `report` from its one line. On a refusal
// (see SettingFault) sets `report.fault` and its fields, leaves every named
// setting at its default and every line 0, and reads no further. A line
// that looks like a mistyped name (looks_like_name) is counted in
// `report.lookalike_count` and, among the first LOOKALIKES_KEPT, kept in
// `report.lookalikes`. Never throws.
void read_named_settings(std::istream& in, int first_line, Settings& settings, SettingsReport& report);
