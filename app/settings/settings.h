// The positional settings file: 36 lines, a line's number alone says what it
// holds. A line of 100 or more characters keeps its first 99 and empties every
// later value. Below them the file is the operator's, but for the named lines
// of NAMED_SETTINGS (named_settings.h): `track_lights = VALUE` and
// `light_from = VALUE`, `reaction_times = VALUE`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>

constexpr std::size_t SETTING_MAX_LEN = 99;
constexpr int SETTINGS_LINES = 36;
constexpr const char* SETTINGS_FILE_NAME = "orvandel.tovek";

using SettingText = char[SETTING_MAX_LEN + 1];

// Which of the track's own start lights follow the add-on's start light: none
// (the value of every file without a `track_lights` line), the track's main
// gantry, or the layout's start-light objects of one group.
enum class TrackLightsMode : std::uint8_t { off = 0, main, layout };
// The optional `track_lights = VALUE` line below the 36 positional lines.
// Zero bytes read as off.
struct TrackLights {
    TrackLightsMode mode;
    std::uint8_t group;  // the layout group, 0 to 63; used with `layout` only
};

enum class LightFrom : std::uint8_t { anyone, admins };

// Whether every light ends with the drivers' reaction times and jump starts
// in the chat. Zero bytes read as off.
enum class ReactionTimes : std::uint8_t { off = 0, on };

struct Settings {
    SettingText host;
    SettingText port;
    SettingText admin_password;
    SettingText light_message;
    SettingText facebook_text;
    SettingText web_text;
    SettingText welcome_extra_text;
    SettingText info_line_1;
    SettingText info_line_2;
    SettingText info_line_3;
    SettingText info_line_4;
    SettingText info_line_5;
    SettingText server_name;
    SettingText panel_text_a;
    SettingText panel_text_b;
    TrackLights track_lights;  // off unless the file turns them on below line 36
    LightFrom light_from;      // anyone unless the file keeps the light for admins; zero bytes read as anyone
    ReactionTimes reaction_times;  // off unless the file turns them on below line 36
};

// A used line of the file, with its setting's name, for tools that explain a file.
struct SettingSlot {
    int line;
    const char* name;
    SettingText Settings::*field;
};

// Every used line in file order.
inline constexpr SettingSlot SETTING_SLOTS[] = {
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

// The names of the settings below the positional lines, and the values
// they take; the add-on and vistrelle-check word their refusals with these.
constexpr const char* TRACK_LIGHTS_NAME = "track_lights";
constexpr const char* TRACK_LIGHTS_VALUES = "off, main, layout N (N from 0 to 63)";
constexpr std::uint8_t TRACK_LIGHTS_GROUP_MAX = 63;
constexpr const char* LIGHT_FROM_NAME = "light_from";
constexpr const char* LIGHT_FROM_VALUES = "anyone, admins";
constexpr const char* REACTION_TIMES_NAME = "reaction_times";
constexpr const char* REACTION_TIMES_VALUES = "off, on";

// Why a named line below the positional ones cannot be used. Each stops the
// add-on before it connects: a setting it cannot read must not quietly run
// as something else.
enum class SettingFault : std::uint8_t {
    none = 0,
    bad_value,  // not one of the setting's values
    no_equals,  // the name is not followed by "="
    long_line,  // 100 or more characters, the limit of every line of the file
    twice,      // a second line of the same name: which one was meant is unknown
};

// A line below the positional ones whose first word looks like a setting's
// name mistyped (`track-lights = main`): a note to the reader, but one the
// operator most likely meant as the setting.
struct Lookalike {
    int line;                      // the file's line
    std::uint8_t setting;          // the setting it resembles: its row in NAMED_SETTINGS
    char word[40];                 // the name as written, zero-terminated (its first 39 bytes)
    std::size_t word_length;       // bytes of word
};
// How many lookalike lines a report keeps; later ones are only counted.
constexpr int LOOKALIKES_KEPT = 4;

// How the reader ended: lines read whole, where it stopped taking values,
// and what it found below the positional lines.
struct SettingsReport {
    int lines_read = 0;  // lines taken before the stream failed (a long line counts)
    int long_line = 0;   // the line of 100 or more characters that failed the stream, or 0
    int track_lights_line = 0;  // the line that set track_lights, or 0 (off by default)
    int light_from_line = 0;    // the line that set light_from, or 0 (anyone by default)
    int reaction_times_line = 0;  // the line that set reaction_times, or 0 (off by default)
    SettingFault fault = SettingFault::none;
    std::uint8_t fault_setting = 0;  // the refused setting: its row in NAMED_SETTINGS
    int fault_line = 0;         // the line refused
    int fault_first_line = 0;   // with `twice`: the line that set it first
    SettingText fault_text = {};   // what was refused: the value, or the line's text after its
                                   // leading blanks; its first 99 bytes, zero bytes among them
    std::size_t fault_length = 0;  // bytes of fault_text
    int lookalike_count = 0;       // lines that look like a mistyped name, all of them
    Lookalike lookalikes[LOOKALIKES_KEPT] = {};  // the first of them, in file order
};

// Reads the 36 lines from `in`, then the rest of the file for the named
// lines of NAMED_SETTINGS (see read_named_settings). Nothing past a failed
// stream is read: a long line among the 36 leaves every named setting at
// its default. Never throws; a failed stream yields empty values, and a
// refused named line leaves every named setting at its default with
// `report->fault` set.
Settings read_settings(std::istream& in, SettingsReport* report = nullptr);

// The port as strtol base 10 reads it, clamped to 32-bit signed, low 16 bits.
std::uint16_t port_number(const char* text);
