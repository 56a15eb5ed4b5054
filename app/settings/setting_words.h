// The words for what the reader found below the positional lines: the
// refusal of a named line the add-on cannot use, and of a line that looks
// like a mistyped setting name. The add-on prints them on its console and
// vistrelle-check in its findings, so both say the same. Every
// text is written into `out` of `size` bytes, cut to fit and always
// zero-terminated (nothing is written when `size` is 0); bytes of the file
// are quoted by QuoteRule::every_byte (quoting.h).
#pragma once

#include <cstddef>

#include "settings.h"

// The refusal in `report` as one sentence without the file's name
// ("track_lights \"layout 64\" is not one of: ..."); an empty text when
// there is none.
void describe_setting_fault(const SettingsReport& report, char* out, std::size_t size);

// The add-on's console line for a refusal, "*orvandel.tovek line 38: " and
// the sentence of describe_setting_fault; an empty text when there is none.
void setting_fault_line(const SettingsReport& report, char* out, std::size_t size);

// The refusal of `seen` as one sentence without the file's name: the word
// as written and the setting it resembles, "\"track-lights\" looks like the
// setting track_lights mistyped; write track_lights = VALUE to use it, or
// begin the line with \"#\" to keep it as a note".
void describe_lookalike(const Lookalike& seen, char* out, std::size_t size);

// The add-on's console line for `seen`: "*orvandel.tovek line 38: " and the
// sentence of describe_lookalike.
void lookalike_line(const Lookalike& seen, char* out, std::size_t size);

// For lookalike lines beyond the LOOKALIKES_KEPT of `report`, one sentence
// that counts them ("2 more lines below line 36 look like a mistyped setting
// name too"); an empty text when there are none.
void describe_unkept_lookalikes(const SettingsReport& report, char* out, std::size_t size);

// The add-on's console line for them, "*orvandel.tovek: " and that
// sentence; an empty text when there are none.
void unkept_lookalikes_line(const SettingsReport& report, char* out, std::size_t size);

// Room for any of these texts, a quoted value of 99 escaped bytes included.
constexpr std::size_t SETTING_FAULT_TEXT_SIZE = 768;
