/*
 * Builds the sentences about refused and mistyped setting lines piece by piece in the caller's
 * buffer. Every function first puts a Writer on that buffer, which empties it, so a return with
 * nothing to say leaves an empty text. The describe functions pick their words from the report and
 * the setting's row in NAMED_SETTINGS; the line functions have them fill a local buffer, then
 * write the console head and that sentence to the caller. No state outlives a call.
 */
#include "setting_words.h"

#include <cstdio>

#include "named_settings.h"
#include "quoting.h"

namespace {

// How much of an over-long line its refusal shows: enough to recognise it.
constexpr std::size_t LONG_LINE_SHOWN = 40;

// Appends to a zero-terminated text in `out` of `size` bytes, cutting what
// does not fit. A Writer of size 0 writes nothing at all.
struct Writer {
    char* out;
    std::size_t size;
    std::size_t used = 0;

    Writer(char* text, std::size_t room) : out(text), size(room) {
        if (size > 0) out[0] = '\0';
    }
    void put(const char* text) {
        for (; *text != '\0'; ++text) put_char(*text);
    }
    void put_char(char c) {
        // One byte stays reserved for the closing zero: with size 4, three characters go in and
        // the fourth is dropped. Size 0 stops here too, since 0 + 1 >= 0.
        if (used + 1 >= size) return;
        out[used++] = c;
        out[used] = '\0';
    }
    void put_number(int n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", n);
        put(digits);
    }
    void put_quoted(const char* text, std::size_t len) {
        // Escapes arrive one character at a time, so a full buffer can cut one in the middle,
        // leaving \x0 of \x00.
        quote_bytes(text, len, QuoteRule::every_byte, [this](char c) { put_char(c); });
    }
    // "*orvandel.tovek line N: ", the head of every console line about a line.
    void put_line_head(int line) {
        put("*");
        put(SETTINGS_FILE_NAME);
        put(" line ");
        put_number(line);
        put(": ");
    }
};

}  // namespace

void describe_setting_fault(const SettingsReport& report, char* out, std::size_t size) {
    Writer w(out, size);
    // The row must be in range before it indexes NAMED_SETTINGS below.
    if (report.fault == SettingFault::none || report.fault_setting >= NAMED_SETTING_COUNT) return;
    const NamedSetting& setting = NAMED_SETTINGS[report.fault_setting];
    switch (report.fault) {
    case SettingFault::none:
        return;
    case SettingFault::bad_value:
        w.put(setting.name);
        w.put(" ");
        // The length goes along because the text may hold zero bytes, which put would take for its
        // end.
        w.put_quoted(report.fault_text, report.fault_length);
        w.put(" is not one of: ");
        w.put(setting.values);
        return;
    case SettingFault::no_equals:
        w.put(setting.name);
        w.put(" needs \"=\" before its value, as in ");
        w.put(setting.name);
        w.put(" = ");
        w.put(setting.example);
        w.put("; the line reads ");
        w.put_quoted(report.fault_text, report.fault_length);
        w.put(", and the value is one of: ");
        w.put(setting.values);
        return;
    case SettingFault::long_line: {
        // Of 99 bytes the first 40 are shown, at most 160 characters when each is escaped as \xHH.
        const std::size_t shown = report.fault_length < LONG_LINE_SHOWN ? report.fault_length : LONG_LINE_SHOWN;
        w.put("the ");
        w.put(setting.name);
        w.put(" line has 100 or more characters (");
        w.put_quoted(report.fault_text, shown);
        w.put(" and more); write ");
        w.put(setting.name);
        w.put(" = VALUE with VALUE one of: ");
        w.put(setting.values);
        return;
    }
    case SettingFault::twice:
        w.put(setting.name);
        w.put(" is set twice, on lines ");
        w.put_number(report.fault_first_line);
        w.put(" and ");
        w.put_number(report.fault_line);
        w.put("; keep one of the two lines");
        return;
    }
}

void setting_fault_line(const SettingsReport& report, char* out, std::size_t size) {
    Writer w(out, size);
    // Returning before the head is written keeps the text empty, which is how report_settings
    // knows to skip it.
    if (report.fault == SettingFault::none) return;
    char sentence[SETTING_FAULT_TEXT_SIZE];
    describe_setting_fault(report, sentence, sizeof sentence);
    w.put_line_head(report.fault_line);
    w.put(sentence);
}

void describe_lookalike(const Lookalike& seen, char* out, std::size_t size) {
    Writer w(out, size);
    if (seen.setting >= NAMED_SETTING_COUNT) return;
    const char* name = NAMED_SETTINGS[seen.setting].name;
    w.put_quoted(seen.word, seen.word_length);
    w.put(" looks like the setting ");
    w.put(name);
    w.put(" mistyped; write ");
    w.put(name);
    w.put(" = VALUE to use it, or begin the line with \"#\" to keep it as a note");
}

void lookalike_line(const Lookalike& seen, char* out, std::size_t size) {
    Writer w(out, size);
    char sentence[SETTING_FAULT_TEXT_SIZE];
    describe_lookalike(seen, sentence, sizeof sentence);
    w.put_line_head(seen.line);
    w.put(sentence);
}

void describe_unkept_lookalikes(const SettingsReport& report, char* out, std::size_t size) {
    Writer w(out, size);
    // The count runs on past the kept lines: 6 counted with 4 kept gives 2 more, and 4 or fewer
    // gives nothing to say.
    const int more = report.lookalike_count - LOOKALIKES_KEPT;
    if (more <= 0) return;
    w.put_number(more);
    w.put(more == 1 ? " more line below line 36 looks" : " more lines below line 36 look");
    w.put(" like a mistyped setting name too");
}

void unkept_lookalikes_line(const SettingsReport& report, char* out, std::size_t size) {
    Writer w(out, size);
    if (report.lookalike_count <= LOOKALIKES_KEPT) return;
    char sentence[SETTING_FAULT_TEXT_SIZE];
    describe_unkept_lookalikes(report, sentence, sizeof sentence);
    // The numbers of these lines were not kept, so the head names the file alone.
    w.put("*");
    w.put(SETTINGS_FILE_NAME);
    w.put(": ");
    w.put(sentence);
}
