// What an operator should know about a settings file before the add-on reads
// it. The values come from the add-on's own reader, so the checker and the
// add-on never disagree about what a file holds.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "packets.h"
#include "settings.h"

enum class Severity { error, warning };

enum class Problem {
    host_empty,       // nothing to connect to
    host_blanks,      // blanks around the host travel into the name lookup
    long_line,        // 100 or more characters: the rest of the file is lost
    port_zero,        // the port converts to 0
    port_range,       // the number does not fit 16 bits and wraps
    port_skipped,     // the conversion skips blanks or other characters
    short_file,       // fewer than 36 lines: the later settings are empty
    chat_cut,         // longer than the room its chat line leaves
    utf8,             // multi-byte characters the simulator shows byte by byte
    control,          // control characters inside a value
    readable_by_all,  // everyone may read the file, and with it the admin password
    track_lights,     // a track_lights line the add-on refuses: it ends with status 78
    light_from,       // a light_from line the add-on refuses: it ends with status 78
    reaction_times,   // a reaction_times line the add-on refuses: it ends with status 78
    lookalike,        // a line below 36 that looks like a mistyped setting name: only a note
    placeholder_password,  // line 8 still holds the example's placeholder password
};

struct Finding {
    Severity severity;
    Problem problem;
    int line;             // 0 when it concerns the whole file
    std::string setting;  // empty when it concerns no single setting
    std::string message;
};

struct SettingsCheck {
    Settings settings;
    SettingsReport read;
    std::vector<Finding> findings;

    int count(Severity severity) const;
};

// Reads the file from `in` with the add-on's reader and looks at every value.
// `file_name` is the name the operator gave, for the hints that name a command.
SettingsCheck check_settings(std::istream& in, const std::string& file_name = SETTINGS_FILE_NAME);

// The slot of `name` in SETTING_SLOTS, for callers that know settings by name.
const SettingSlot* find_slot(const std::string& name);

// A value as it can be shown on a console: in double quotes, with a
// backslash escape for every byte that is not printable ASCII
// (QuoteRule::every_byte, as the add-on quotes).
std::string quoted(const std::string& value);

// The value of a slot in `settings` as a string, up to its first zero byte.
std::string value_of(const Settings& settings, const SettingSlot& slot);

// Characters of the admin password that go into the identification packet.
constexpr std::size_t ADMIN_PASSWORD_SENT = sizeof(IS_ISI::Admin);

// Line 8 of examples/orvandel.tovek: a file that still holds it was copied
// from the example and never given the server's own admin password.
constexpr const char* EXAMPLE_ADMIN_PASSWORD = "change-me";
