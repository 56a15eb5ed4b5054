// The `track_lights = VALUE` line below the 36 positional lines: finding it,
// reading its value, and the words that refuse one the add-on cannot use.
// Below line 36 the file is the operator's own (notes, old values), so only a
// line whose first word is the setting's name is looked at; every other one is
// passed over, however long it is.
#pragma once

#include <cstddef>
#include <istream>

#include "settings.h"

// Reads `in` to its end, whose next line is file line `first_line`, for
// track_lights lines. A line is one when its first word, after blanks
// (spaces and tabs) and up to a blank, "=" or ":", is "track_lights" in any
// case; "=" and the value
// follow, blanks around each allowed. The value, in any case: empty or "off",
// "main", or "layout" and a number of one or two digits from 0 to 63. A line
// ends at LF, CR LF, or the end of the file (a last CR there is the line's
// end too). Sets `lights` and `report.track_lights_line` from the one such
// line; on a refusal (see SettingFault) sets `report.fault` and its fields,
// leaves `lights` off and `report.track_lights_line` 0, and reads no
// further. Never throws.
void read_track_lights(std::istream& in, int first_line, TrackLights& lights, SettingsReport& report);

// The refusal in `report` as one sentence without the file's name
// ("track_lights \"layout 64\" is not one of: ..."), bytes that are not
// printable ASCII escaped; an empty text when there is none. Written into
// `out` of `size` bytes, cut to fit and always zero-terminated.
void describe_setting_fault(const SettingsReport& report, char* out, std::size_t size);

// The add-on's console line for a refusal, "*orvandel.tovek line 38: " and
// the sentence of describe_setting_fault; an empty text when there is none.
void setting_fault_line(const SettingsReport& report, char* out, std::size_t size);

// Room for either text, a refused value of 99 escaped bytes included.
constexpr std::size_t SETTING_FAULT_TEXT_SIZE = 768;
