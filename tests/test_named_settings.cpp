// The named lines below the 36 positional ones, as one reader takes them:
// light_from's values and refusals, the rules every name shares (case,
// blanks, twice, a long line, a refusal turning nothing on), the lines that
// look like a mistyped name and the warning for them, and the quoting that
// every refusal and warning shows a file's bytes with. track_lights' own
// values are in test_track_lights_setting.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "name_likeness.h"
#include "named_settings.h"
#include "quoting.h"
#include "setting_words.h"
#include "settings.h"
#include "settings_text.h"

namespace {

// Turns one kept lookalike into the sentence a user reads. lookalike_line writes zero-terminated
// text into the fixed buffer, and the return copies it into a string before the buffer goes out of
// scope.
std::string warning_line(const Lookalike& seen) {
    char text[SETTING_FAULT_TEXT_SIZE];
    lookalike_line(seen, text, sizeof text);
    return text;
}

// Gives the enum as a word, so a failed EXPECT_STREQ prints "admins" or "anyone" instead of the
// raw value of a LightFrom.
const char* who(LightFrom from) { return from == LightFrom::admins ? "admins" : "anyone"; }

// Reads spellings that must be taken without a refusal: case, blanks and tabs around the words, an
// empty value and a trailing CR make no difference to the setting that comes out.
TEST(LightFromSetting, AcceptedValues) {
    struct Case {
        std::string line;
        LightFrom from;
        const char* why;
    };
    const Case cases[] = {
        {"light_from = anyone", LightFrom::anyone, "anyone said in words: today's behaviour"},
        {"light_from = admins", LightFrom::admins, "the light kept for admins"},
        {"LIGHT_FROM=Admins", LightFrom::admins, "case and missing blanks do not count"},
        {"Light_From = ANYONE", LightFrom::anyone, "anyone in capitals"},
        {"\t light_from \t=\t admins \t", LightFrom::admins, "blanks, tabs too, around every word"},
        {"light_from =", LightFrom::anyone, "an empty value means anyone"},
        {"light_from = admins\r", LightFrom::admins, "a CR last in the file is the line's end"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with("a note\n" + c.line));
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_line(r.report);
        EXPECT_STREQ(who(r.settings.light_from), who(c.from)) << c.why;
        // The value alone cannot prove that the line was read: "light_from = anyone" gives the
        // same setting as a line that was skipped. The recorded line number, 37 + 1 = 38, tells
        // the two apart.
        EXPECT_EQ(r.report.light_from_line, 38) << c.why;
        // within_one_edit also holds for two equal names, so a correctly written name has to be
        // kept out of the lookalikes or it would be set and warned about at once.
        EXPECT_EQ(r.report.lookalike_count, 0) << c.why;
    }
}

TEST(LightFromSetting, NoLineIsAnyoneAsToday) {
    // Four ways to have no light_from line: an empty file, nothing below the positional lines,
    // prose without "=" or ":", and a first line of 100 characters. That long line fails the
    // stream, so the valid "light_from = admins" at the bottom is not reached and must not count.
    for (const std::string& file : {std::string(""), file_with(""), file_with("notes\nlight from the left\n"),
                                    std::string(100, 'x') + "\n" + file_with("light_from = admins\n")}) {
        const Read r = read(file);
        EXPECT_EQ(r.settings.light_from, LightFrom::anyone);
        EXPECT_EQ(r.report.light_from_line, 0);
        EXPECT_EQ(r.report.fault, SettingFault::none) << "a line below a failed stream is never read";
    }
}

// Pins the whole sentence of a refusal, prefix and line number included, for the three faults
// bad_value, no_equals and long_line. A change of wording in the reader's texts has to be made
// here as well.
TEST(LightFromSetting, RefusedLinesInTheWordsOfTrackLights) {
    struct Case {
        std::string line;
        SettingFault fault;
        std::string sentence;
        const char* why;
    };
    // The shared end of the bad_value sentences. It lists the same words as the values text of
    // light_from in NAMED_SETTINGS, which TheTableNamesEachSettingWithItsValues checks.
    const std::string not_one = " is not one of: anyone, admins";
    // The last case sits exactly on the length limit: "light_from = admins" has 19 characters and
    // 81 blanks bring it to 100. The length is refused although the value without its blanks would
    // be accepted.
    const Case cases[] = {
        {"light_from = everyone", SettingFault::bad_value, "light_from \"everyone\"" + not_one, "a near word"},
        {"light_from = admin", SettingFault::bad_value, "light_from \"admin\"" + not_one, "the word must be whole"},
        {"light_from = admins only", SettingFault::bad_value, "light_from \"admins only\"" + not_one,
         "anything after the value"},
        {"light_from = off", SettingFault::bad_value, "light_from \"off\"" + not_one,
         "track_lights' values are not light_from's"},
        {"light_from = adm\xC3\xAFns", SettingFault::bad_value, "light_from \"adm\\xC3\\xAFns\"" + not_one,
         "bytes beyond ASCII are shown escaped"},
        {"light_from admins", SettingFault::no_equals,
         "light_from needs \"=\" before its value, as in light_from = admins; the line reads \"light_from admins\", "
         "and the value is one of: anyone, admins",
         "the \"=\" forgotten"},
        {"light_from: admins", SettingFault::no_equals,
         "light_from needs \"=\" before its value, as in light_from = admins; the line reads \"light_from: "
         "admins\", and the value is one of: anyone, admins",
         "a colon for the \"=\""},
        {"light_from = admins" + std::string(81, ' '), SettingFault::long_line,
         "the light_from line has 100 or more characters (\"light_from = admins                     \" and "
         "more); write light_from = VALUE with VALUE one of: anyone, admins",
         "100 characters, though the value would do"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with("note\n" + c.line + "\n"));
        EXPECT_EQ(r.report.fault, c.fault) << c.why;
        EXPECT_EQ(fault_line(r.report), "*orvandel.tovek line 38: " + c.sentence) << c.why;
        EXPECT_EQ(r.settings.light_from, LightFrom::anyone) << c.why << ": a refused line keeps nothing for admins";
        EXPECT_EQ(r.report.light_from_line, 0) << c.why;
    }
}

// One reader for every name: each setting has its own line, a second line
// of either name is refused, and a refusal leaves every setting at its
// default, whichever line it stood on.
TEST(NamedSettings, EachNameHasItsOwnLineAndEveryRuleHoldsForBoth) {
    // The lines stand at 37, 38 and 39, so the note between the two settings also shows that a
    // plain note still counts in the numbering.
    const Read both = read(file_with("light_from = admins\nnote\ntrack_lights = layout 9\n"));
    EXPECT_EQ(both.report.fault, SettingFault::none) << fault_line(both.report);
    EXPECT_EQ(both.settings.light_from, LightFrom::admins);
    EXPECT_EQ(both.report.light_from_line, 37);
    EXPECT_EQ(both.settings.track_lights.mode, TrackLightsMode::layout);
    EXPECT_EQ(both.report.track_lights_line, 39);

    const Read twice = read(file_with("light_from = admins\ntrack_lights = main\nLIGHT_FROM = admins\n"));
    EXPECT_EQ(twice.report.fault, SettingFault::twice) << "even the same value twice";
    EXPECT_EQ(fault_line(twice.report),
              "*orvandel.tovek line 39: light_from is set twice, on lines 37 and 39; keep one of the two lines");

    struct Case {
        std::string below;
        const char* why;
    };
    // In these files at least one good line comes before the bad one, so the reader has already
    // taken a value when it meets the refusal. In the second, 64 is one above the highest layout
    // group, 63.
    const Case refused[] = {
        {"track_lights = main\nlight_from = everyone\n", "light_from refused after track_lights was taken"},
        {"light_from = admins\ntrack_lights = layout 64\n", "track_lights refused after light_from was taken"},
        {"light_from = admins\ntrack_lights = main\ntrack_lights = main\n", "track_lights twice"},
    };
    for (const Case& c : refused) {
        const Read r = read(file_with(c.below));
        EXPECT_NE(r.report.fault, SettingFault::none) << c.why;
        EXPECT_EQ(r.settings.light_from, LightFrom::anyone) << c.why << ": a refused file turns nothing on";
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << c.why;
        EXPECT_EQ(r.report.light_from_line, 0) << c.why;
        EXPECT_EQ(r.report.track_lights_line, 0) << c.why;
    }
}

// The order of the table matters as well as its texts: a Lookalike holds an index into
// NAMED_SETTINGS, not a name. A new setting needs the count and its two texts added here.
TEST(NamedSettings, TheTableNamesEachSettingWithItsValues) {
    // An ASSERT, because the lines below index up to entry 2 and must not run on a shorter table.
    ASSERT_EQ(NAMED_SETTING_COUNT, 3u);
    EXPECT_STREQ(NAMED_SETTINGS[0].name, "track_lights");
    EXPECT_STREQ(NAMED_SETTINGS[0].values, "off, main, layout N (N from 0 to 63)");
    EXPECT_STREQ(NAMED_SETTINGS[1].name, "light_from");
    EXPECT_STREQ(NAMED_SETTINGS[1].values, "anyone, admins");
    EXPECT_STREQ(NAMED_SETTINGS[2].name, "reaction_times");
    EXPECT_STREQ(NAMED_SETTINGS[2].values, "off, on");
}

// Which lines below 36 draw the warning, and which stay notes without one.
TEST(Lookalikes, LinesThatLookLikeAMistypedNameAndNotesThatStayNotes) {
    struct Case {
        std::string line;
        const char* resembles;  // the setting named in the warning; nullptr: a note, no warning
        const char* why;
    };
    // A warning needs a first part that ends at "=" or ":" and is at most one edit from a name,
    // once odd bytes are dropped. "track_ligths" with a Latin-1 no-break space passes because the
    // swap is its one edit and the byte costs nothing. "trak_light" lacks both the c and the last
    // s, two edits from track_lights, and stays a note.
    const Case cases[] = {
        {"track-lights = main", "track_lights", "a dash for the underscore"},
        {"track_light = main", "track_lights", "a letter missing"},
        {"track_lightss = main", "track_lights", "a letter added"},
        {"track_ligths = layout 7", "track_lights", "two letters swapped"},
        {"track_lighta = main", "track_lights", "a letter changed"},
        {"track_lights\xC2\xA0= main", "track_lights", "a no-break space in UTF-8 is no blank"},
        {"track_lights\xA0= main", "track_lights", "a no-break space in Latin-1 is no blank"},
        {"\xC2\xA0track_lights = main", "track_lights", "a no-break space in front"},
        {"track_ligths\xA0= main", "track_lights", "two letters swapped, and a Latin-1 no-break space that is dropped"},
        {"track_lights\xE2\x80\xAF= main", "track_lights", "a narrow no-break space"},
        {"light_from\xE2\x80\x8B= admins", "light_from", "a zero-width space"},
        {"\xEF\xBB\xBFlight_from = admins", "light_from", "a byte-order mark in front"},
        {"track lights = main", "track_lights", "a space for the underscore"},
        {"Light-From = admins", "light_from", "a dash, in other case"},
        {"lightfrom=admins", "light_from", "the underscore left out"},
        {"light from : admins", "light_from", "a colon for the \"=\" is a setting's mistake too"},
        {"light_frm = admins", "light_from", "a letter missing from light_from"},
        {"track lights are off on this server", nullptr, "prose: no \"=\" or \":\" follows the words"},
        {"# light from the left", nullptr, "a comment in prose"},
        {"lights from admins only, since May", nullptr, "prose that starts with lights"},
        {"# track_lights = main", nullptr, "a setting kept for later behind a comment mark"},
        {"#light_from = admins", nullptr, "the comment mark right before the name"},
        {"// track_lights = layout 99", nullptr, "however the comment is marked"},
        {"my track_lights = main", nullptr, "the name is not the first word"},
        {"track_lights_main", nullptr, "no \"=\" at all"},
        {"Note: ask Mara before changing the port", nullptr, "a label with a colon"},
        {"trak_light = main", nullptr, "two letters off is another word"},
        {"light = admins", nullptr, "far shorter than the name"},
        {"Lights from the left, flags from the right, speed limit in the pits = 80", nullptr,
         "a long text before the \"=\""},
        {"", nullptr, "an empty line"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with("note\n" + c.line + "\n"));
        // A lookalike is a warning, not a refusal: the fault stays none and the rest of the file
        // keeps its effect.
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_line(r.report);
        // The lookalike lines carry main, a layout group or admins, none of them a default, so a
        // mistyped line that was taken after all would show here and in the next check.
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << c.why << ": a note sets nothing";
        EXPECT_EQ(r.settings.light_from, LightFrom::anyone) << c.why;
        if (c.resembles == nullptr) {
            EXPECT_EQ(r.report.lookalike_count, 0) << c.why;
            continue;
        }
        // Entry 0 of the lookalikes is meaningful only when one was counted, so the case stops
        // here otherwise.
        ASSERT_EQ(r.report.lookalike_count, 1) << c.why;
        const Lookalike& seen = r.report.lookalikes[0];
        EXPECT_EQ(seen.line, 38) << c.why;
        // Checks the index before it is used on NAMED_SETTINGS in the next line, which would
        // otherwise read past the table.
        ASSERT_LT(seen.setting, NAMED_SETTING_COUNT) << c.why;
        EXPECT_STREQ(NAMED_SETTINGS[seen.setting].name, c.resembles) << c.why;
    }
}

TEST(Lookalikes, TheWarningNamesTheLineTheWordAndTheSetting) {
    struct Case {
        std::string below;
        std::string warning;
        const char* why;
    };
    // The quoted word leaves out ordinary blanks on both sides, as the two leading ones in the
    // second case show, while a no-break space is part of the word and appears as its bytes. The
    // line is 38 after a note and 37 without one.
    const Case cases[] = {
        {"note\ntrack-lights = main\n",
         "*orvandel.tovek line 38: \"track-lights\" looks like the setting track_lights; it is ignored as a note. "
         "Write track_lights = VALUE to use it.",
         "the word as written, without the blanks before the \"=\""},
        {"  track_lights\xC2\xA0= main\n",
         "*orvandel.tovek line 37: \"track_lights\\xC2\\xA0\" looks like the setting track_lights; it is ignored "
         "as a note. Write track_lights = VALUE to use it.",
         "the invisible character shown as its bytes"},
        {"light from: admins\r\n",
         "*orvandel.tovek line 37: \"light from\" looks like the setting light_from; it is ignored as a note. "
         "Write light_from = VALUE to use it.",
         "two words, a colon, a line of CR LF"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with(c.below));
        ASSERT_EQ(r.report.lookalike_count, 1) << c.why;
        EXPECT_EQ(warning_line(r.report.lookalikes[0]), c.warning) << c.why;
    }
}

// The report counts all lookalikes but stores just the first LOOKALIKES_KEPT of them, four as the
// cases below expect. The rest are summed up in one sentence, whose number is the count less the
// stored ones.
TEST(Lookalikes, ThoseBeyondTheKeptOnesAreCounted) {
    // `n` lookalike lines, each followed by a note.
    const auto lookalikes = [](int n) {
        std::string below;
        for (int i = 0; i < n; ++i) below += "track-lights = main\nnote\n";
        return below;
    };
    const Read r = read(file_with(lookalikes(6) + "light_from = admins\n"));
    EXPECT_EQ(r.report.fault, SettingFault::none);
    EXPECT_EQ(r.settings.light_from, LightFrom::admins) << "the lines around them are read as always";
    EXPECT_EQ(r.report.lookalike_count, 6);
    for (int i = 0; i < LOOKALIKES_KEPT; ++i) EXPECT_EQ(r.report.lookalikes[i].line, 37 + 2 * i);
    char text[SETTING_FAULT_TEXT_SIZE];
    unkept_lookalikes_line(r.report, text, sizeof text);
    EXPECT_STREQ(text, "*orvandel.tovek: 2 more lines below line 36 look like a mistyped setting name; they are "
                       "ignored as notes.");
    // Five less the four kept leaves one, the case where "line", "looks", "it is" and "a note" all
    // turn singular.
    const Read one_more = read(file_with(lookalikes(5)));
    unkept_lookalikes_line(one_more.report, text, sizeof text);
    EXPECT_STREQ(text, "*orvandel.tovek: 1 more line below line 36 looks like a mistyped setting name; it is "
                       "ignored as a note.");
    const Read kept = read(file_with(lookalikes(4)));
    // The buffer still holds the sentence of the previous call, so the empty result proves that
    // the call wrote its own terminator.
    unkept_lookalikes_line(kept.report, text, sizeof text);
    EXPECT_STREQ(text, "") << "four are all kept: nothing to count";
}

// An edit is one character changed, added or removed, or two neighbours swapped. Counting a swap
// as one is what lets "light_frmo" pass; as two changes it would fail like "lxght_frxm".
TEST(Lookalikes, OneEditApart) {
    struct Case {
        const char* a;
        const char* b;
        bool near;
        const char* why;
    };
    const Case cases[] = {
        {"light_from", "light_from", true, "the same"},
        {"light_frxm", "light_from", true, "one changed"},
        {"light_fro", "light_from", true, "one missing at the end"},
        {"ight_from", "light_from", true, "one missing at the start"},
        {"light_froom", "light_from", true, "one added"},
        {"ilght_from", "light_from", true, "the first two swapped"},
        {"light_frmo", "light_from", true, "the last two swapped"},
        {"lihgt_form", "light_from", false, "two swaps"},
        {"light_fr", "light_from", false, "two missing"},
        {"lxght_frxm", "light_from", false, "two changed"},
        {"", "a", true, "one added to nothing"},
        {"", "ab", false, "two added to nothing"},
    };
    for (const Case& c : cases) {
        // The lengths are passed explicitly, so the compared text need not end in a zero byte and
        // may have length 0, as in the last two cases.
        EXPECT_EQ(within_one_edit(c.a, std::strlen(c.a), c.b, std::strlen(c.b)), c.near) << c.why;
        // The same pair in the other order: a letter missing from one text is a letter too many in
        // the other, and both directions must give the same answer.
        EXPECT_EQ(within_one_edit(c.b, std::strlen(c.b), c.a, std::strlen(c.a)), c.near) << c.why << ", turned round";
    }
}

// Collects what quote_bytes hands out one character at a time. The size comes from the string and
// not from a search for a zero byte, so a zero inside the text is quoted too.
std::string quote(const std::string& text, QuoteRule rule) {
    std::string out;
    quote_bytes(text.data(), text.size(), rule, [&out](char c) { out += c; });
    return out;
}

TEST(Quoting, EachRuleShowsWhatItMust) {
    struct Case {
        std::string text;
        QuoteRule rule;
        std::string shown;
        const char* why;
    };
    // The two rules differ in more than the bytes from 0x80 up: every_byte writes a tab as \t and
    // escapes quotes and backslashes, controls_only writes it as \x09 and leaves those two alone.
    // The text with the zero byte is built with length 3, because without it the string would end
    // before its first character.
    const Case cases[] = {
        {"^3Hi there", QuoteRule::every_byte, "\"^3Hi there\"", "printable ASCII as it is"},
        {"a\"b\\c", QuoteRule::every_byte, "\"a\\\"b\\\\c\"", "a quote and a backslash escaped"},
        {"\t\r\n", QuoteRule::every_byte, "\"\\t\\r\\x0A\"", "tab and CR by name, other controls in hex"},
        {std::string("\0\x1B\x7F", 3), QuoteRule::every_byte, "\"\\x00\\x1B\\x7F\"", "a zero byte, ESC, DEL"},
        {"\xC3\xA9\xA0", QuoteRule::every_byte, "\"\\xC3\\xA9\\xA0\"", "every byte from 0x80 up"},
        {"", QuoteRule::every_byte, "\"\"", "nothing, in quotes"},
        {"a\"b\\c", QuoteRule::controls_only, "\"a\"b\\c\"", "an argument as typed"},
        {"\t\x1B[2J\x7F", QuoteRule::controls_only, "\"\\x09\\x1B[2J\\x7F\"", "every control in hex"},
        {"caf\xC3\xA9", QuoteRule::controls_only, "\"caf\xC3\xA9\"", "letters beyond ASCII as typed"},
    };
    for (const Case& c : cases) EXPECT_EQ(quote(c.text, c.rule), c.shown) << c.why;
}

// With no refusal and no warning every text is empty, and zero-terminated
// whatever the room, a room of one byte too; a room of none is left alone.
TEST(SettingWords, NothingToSayIsAnEmptyText) {
    const Read clean = read(file_with("track_lights = main\n"));
    // The checks below expect empty texts, which holds only for a report without a refusal, so a
    // failed read must stop the test here.
    ASSERT_EQ(clean.report.fault, SettingFault::none);
    using Words = void (*)(const SettingsReport&, char*, std::size_t);
    // Four functions with one signature, two for refusals and two for unkept lookalikes, so the
    // same rooms are tried on each.
    const Words words[] = {describe_setting_fault, setting_fault_line, describe_unkept_lookalikes,
                           unkept_lookalikes_line};
    for (const Words say : words) {
        for (const std::size_t room : {std::size_t{SETTING_FAULT_TEXT_SIZE}, std::size_t{1}}) {
            char text[SETTING_FAULT_TEXT_SIZE];
            // Fills the buffer first, so that a zero at the start can only have been written by
            // the call.
            std::memset(text, 'x', sizeof text);
            say(clean.report, text, room);
            EXPECT_EQ(text[0], '\0') << "room " << room;
        }
        // This array has no terminator, and a room of 0 must not add one. The string below is
        // therefore built from an explicit length of 4.
        char untouched[4] = {'x', 'x', 'x', 'x'};
        say(clean.report, untouched, 0);
        EXPECT_EQ(std::string(untouched, 4), "xxxx") << "a room of 0 bytes";
    }
    // A refusal in a room of one byte is still an ended, empty text.
    const Read refused = read(file_with("light_from = everyone\n"));
    // The second byte lies outside the room of 1 that is passed on. Here there is a sentence to
    // write, unlike above, so a write past the room would change that byte.
    char one[2] = {'x', 'x'};
    setting_fault_line(refused.report, one, 1);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'x');
}

}  // namespace
