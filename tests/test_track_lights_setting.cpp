// The track_lights line below the 36 positional lines: the values taken,
// the values refused and the words of the refusal, where the line may
// stand, and the files it must leave as they were.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "settings.h"
#include "named_settings.h"
#include "setting_words.h"
#include "settings_text.h"

namespace {

// Turns a mode into a word so that EXPECT_STREQ prints "main" or "layout" when a case fails, not
// the raw enum value. A new enumerator needs its own case here: a mode that reaches the "?" at the
// end compares equal to any other unlisted mode, and a mismatch between the two would pass unseen.
const char* mode_name(TrackLightsMode mode) {
    switch (mode) {
    case TrackLightsMode::off:
        return "off";
    case TrackLightsMode::main:
        return "main";
    case TrackLightsMode::layout:
        return "layout";
    }
    return "?";
}

TEST(TrackLightsSetting, AcceptedValues) {
    // The line goes in without its line feed, which the loop adds. The group is checked in every
    // case, so 0 is also what off, main and an empty value must leave there.
    struct Case {
        std::string line;
        TrackLightsMode mode;
        int group;
        const char* why;
    };
    // The spellings cover each side of the group's range, 0 and 63, and the digit 9 in several
    // places, where a digit test that stops at 8 would show. The last row is 19 characters of text
    // plus 80 blanks, 99 in all; its counterpart with 81 blanks is among the refused lines.
    const Case cases[] = {
        {"track_lights = off", TrackLightsMode::off, 0, "off said in words"},
        {"track_lights = main", TrackLightsMode::main, 0, "the track's main lights"},
        {"track_lights = layout 0", TrackLightsMode::layout, 0, "the lowest group"},
        {"track_lights = layout 63", TrackLightsMode::layout, 63, "the highest group"},
        {"track_lights = layout 07", TrackLightsMode::layout, 7, "two digits, the first a zero"},
        {"track_lights = layout 9", TrackLightsMode::layout, 9, "the digit 9 alone"},
        {"track_lights = layout 19", TrackLightsMode::layout, 19, "9 as the last of two digits"},
        {"track_lights = layout 59", TrackLightsMode::layout, 59, "the highest group that ends in 9"},
        {"track_lights = layout 09", TrackLightsMode::layout, 9, "a zero, then 9"},
        {"Track_Lights=MAIN", TrackLightsMode::main, 0, "case and missing blanks do not count"},
        {"  track_lights =  layout   7 ", TrackLightsMode::layout, 7, "blanks around every word"},
        {"\ttrack_lights\t=\tLAYOUT\t12\t", TrackLightsMode::layout, 12, "a tab is a blank too"},
        {"TRACK_LIGHTS = Off", TrackLightsMode::off, 0, "off in mixed case"},
        {"track_lights =", TrackLightsMode::off, 0, "an empty value means off"},
        {"track_lights =   \t", TrackLightsMode::off, 0, "blanks alone are an empty value"},
        {"track_lights = main" + std::string(80, ' '), TrackLightsMode::main, 0,
         "99 characters: the longest line the file allows"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with(c.line + "\n"));
        // The sentence is streamed in so that a wrongly refused line shows its reason in the test
        // output.
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_sentence(r.report);
        EXPECT_STREQ(mode_name(r.settings.track_lights.mode), mode_name(c.mode)) << c.why;
        EXPECT_EQ(r.settings.track_lights.group, c.group) << c.why;
        EXPECT_EQ(r.report.track_lights_line, 37) << c.why;
    }
}

// Each refused line is checked twice over: by its fault kind and by the exact words shown to the
// user. The wording is therefore fixed here, and a change to the sentences must be made in this
// table too.
TEST(TrackLightsSetting, RefusedValuesNameTheLineTheValueAndWhatIsAccepted) {
    struct Case {
        std::string line;
        SettingFault fault;
        std::string sentence;
        const char* why;
    };
    // The tail of a bad_value sentence. In front of it stands only the value, with the blanks
    // around it removed: "track_lights = layout  " is reported as "layout".
    const std::string not_one = " is not one of: off, main, layout N (N from 0 to 63)";
    // A line without "=" has no value to quote, so this sentence quotes the line itself, between
    // this opening and the ending in accepted.
    const std::string no_equals = "track_lights needs \"=\" before its value, as in track_lights = main; the line "
                                  "reads ";
    const std::string accepted = ", and the value is one of: off, main, layout N (N from 0 to 63)";
    // Quoted text is escaped: a quote as \", a carriage return as \r, other unprintable bytes as
    // \x and two hex digits. The row with a zero byte passes the length 20 (19 characters and the
    // zero), since a string built from the bare literal would end before it. An over-long line is
    // quoted by its first 40 characters only: "track_lights = layout " is 22 of them, so 18 of the
    // 300 ones appear.
    const Case cases[] = {
        {"track_lights = on", SettingFault::bad_value, "track_lights \"on\"" + not_one, "an unknown word"},
        {"track_lights = yes", SettingFault::bad_value, "track_lights \"yes\"" + not_one, "no synonyms of main"},
        {"track_lights = layout", SettingFault::bad_value, "track_lights \"layout\"" + not_one,
         "layout needs its group"},
        {"track_lights = layout  ", SettingFault::bad_value, "track_lights \"layout\"" + not_one,
         "blanks after layout are no group"},
        {"track_lights = layout 64", SettingFault::bad_value, "track_lights \"layout 64\"" + not_one,
         "one past the highest group"},
        {"track_lights = layout 99", SettingFault::bad_value, "track_lights \"layout 99\"" + not_one,
         "the largest two digits"},
        {"track_lights = layout 007", SettingFault::bad_value, "track_lights \"layout 007\"" + not_one,
         "three digits, though the number is small"},
        {"track_lights = layout 99999999999999999999", SettingFault::bad_value,
         "track_lights \"layout 99999999999999999999\"" + not_one, "a number beyond every integer type"},
        {"track_lights = layout -1", SettingFault::bad_value, "track_lights \"layout -1\"" + not_one,
         "a minus sign"},
        {"track_lights = layout +7", SettingFault::bad_value, "track_lights \"layout +7\"" + not_one,
         "a plus sign"},
        {"track_lights = layout 7a", SettingFault::bad_value, "track_lights \"layout 7a\"" + not_one,
         "a letter after the digits"},
        {"track_lights = layout 3.0", SettingFault::bad_value, "track_lights \"layout 3.0\"" + not_one,
         "not a whole number"},
        {"track_lights = layout 1 2", SettingFault::bad_value, "track_lights \"layout 1 2\"" + not_one,
         "two groups"},
        {"track_lights = layout7", SettingFault::bad_value, "track_lights \"layout7\"" + not_one,
         "the group is a word of its own"},
        {"track_lights = main 3", SettingFault::bad_value, "track_lights \"main 3\"" + not_one,
         "anything after main"},
        {"track_lights = off off", SettingFault::bad_value, "track_lights \"off off\"" + not_one,
         "a word twice"},
        {"track_lights = mainly", SettingFault::bad_value, "track_lights \"mainly\"" + not_one,
         "main must be the whole word"},
        {"track_lights = \"main\"", SettingFault::bad_value, "track_lights \"\\\"main\\\"\"" + not_one,
         "quotes are not part of the syntax (and are escaped when shown)"},
        {"track_lights == main", SettingFault::bad_value, "track_lights \"= main\"" + not_one,
         "a second \"=\" begins the value"},
        {"track_lights = main\rx", SettingFault::bad_value, "track_lights \"main\\rx\"" + not_one,
         "a carriage return inside the line is a byte of the value"},
        {std::string("track_lights = main\0", 20), SettingFault::bad_value,
         "track_lights \"main\\x00\"" + not_one, "a zero byte is shown, not taken as the end"},
        {"track_lights = m\xC3\xA4in", SettingFault::bad_value, "track_lights \"m\\xC3\\xA4in\"" + not_one,
         "bytes beyond ASCII are shown escaped"},
        {"track_lights main", SettingFault::no_equals, no_equals + "\"track_lights main\"" + accepted,
         "the \"=\" forgotten"},
        {"track_lights", SettingFault::no_equals, no_equals + "\"track_lights\"" + accepted,
         "the name alone"},
        {"track_lights: main", SettingFault::no_equals, no_equals + "\"track_lights: main\"" + accepted,
         "a colon for the \"=\""},
        {"track_lights = main" + std::string(81, ' '), SettingFault::long_line,
         "the track_lights line has 100 or more characters (\"track_lights = main                     \" and "
         "more); write track_lights = VALUE with VALUE one of: off, main, layout N (N from 0 to 63)",
         "100 characters: one past the file's limit, though the value would do"},
        {"track_lights = layout " + std::string(300, '1'), SettingFault::long_line,
         "the track_lights line has 100 or more characters (\"track_lights = layout 111111111111111111\" and "
         "more); write track_lights = VALUE with VALUE one of: off, main, layout N (N from 0 to 63)",
         "an over-long value"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with("a note\n" + c.line + "\n"));
        EXPECT_EQ(r.report.fault, c.fault) << c.why;
        EXPECT_EQ(r.report.fault_line, 38) << c.why;
        EXPECT_EQ(fault_sentence(r.report), c.sentence) << c.why;
        // The full message is the same sentence behind a prefix with the add-on's name and the
        // line number, so both forms must agree word for word.
        EXPECT_EQ(fault_line(r.report), "*orvandel.tovek line 38: " + c.sentence) << c.why;
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << c.why << ": a refused line turns nothing on";
        // A refused line is not recorded as the line in force; its number is found in fault_line
        // alone.
        EXPECT_EQ(r.report.track_lights_line, 0) << c.why;
    }
}

TEST(TrackLightsSetting, OtherLinesBelowTheSettingsAreNotes) {
    struct Case {
        std::string line;
        const char* why;
    };
    // A line counts as a setting only if its first word is exactly the name. A further letter or
    // an underscore makes a longer word and so a note, whereas "track_lights: main" is refused in
    // the test above because the colon ends the word. The value 99 would be refused if the
    // commented line were read, and the 500 characters show that the length limit binds only the
    // track_lights line.
    const Case cases[] = {
        {"# track_lights = main", "a line made a comment"},
        {"// track_lights = layout 99", "however the comment is marked"},
        {"track_lightsx = main", "a longer word is another word"},
        {"track_lights_main", "the name inside a word"},
        {"my track_lights = main", "the name is not the first word"},
        {"track lights = main", "two words are not the name"},
        {"trackl_ights = main", "letters in another order"},
        {std::string(500, 'n'), "a note of any length"},
        {"", "an empty line"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with(c.line + "\n"));
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_sentence(r.report);
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << c.why;
        EXPECT_EQ(r.report.track_lights_line, 0) << c.why;
    }
}

TEST(TrackLightsSetting, TheLineMayStandAnywhereBelowLineThirtySix) {
    struct Case {
        std::string file;
        int line;
        const char* why;
    };
    // Three lines, so a setting placed after them is on 37 + 3 = 40. The row of 200 hyphens is
    // longer than the 99 characters a setting may have, and must neither stop the reading nor
    // upset the line count.
    const std::string notes = "Set up in May.\nAsk Mara before changing the port.\n" + std::string(200, '-') + "\n";
    // A carriage return at the very end of a line belongs to the line's ending, even with no line
    // feed after it, and is dropped from the value. One followed by more text stays in the value
    // and gets it refused, as "main\rx" does above.
    const Case cases[] = {
        {file_with("track_lights = main\n"), 37, "right after the positional lines"},
        {file_with(notes + "track_lights = main\n" + notes), 40, "between notes, long ones too"},
        {file_with(notes + "track_lights = main"), 40, "last, without a line feed"},
        {file_with(notes + "track_lights = main\r"), 40, "last, a carriage return and no line feed"},
        {file_with("track_lights = main\r\nnote\r\n", "\r\n"), 37, "a file of CR LF lines"},
    };
    for (const Case& c : cases) {
        const Read r = read(c.file);
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_sentence(r.report);
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::main) << c.why;
        EXPECT_EQ(r.report.track_lights_line, c.line) << c.why;
    }
}

TEST(TrackLightsSetting, OffWhenNothingBelowIsRead) {
    struct Case {
        std::string file;
        const char* why;
    };
    std::string long_above;
    for (int line = 1; line <= 36; ++line) long_above += (line == 20 ? std::string(100, 'x') : "") + "\n";
    std::string long_last;
    // Here the last positional line is the long one, so the failure comes just before the part
    // where track_lights is looked for.
    for (int line = 1; line <= 36; ++line) long_last += (line == 36 ? std::string(150, 'x') : "") + "\n";
    const Case cases[] = {
        {"", "an empty file"},
        {file_with(""), "36 lines and nothing below"},
        {long_above + "track_lights = main\n", "a long line above failed the stream: nothing after it is read"},
        {long_above + "track_lights = layout 99\n", "nor refused: the add-on never saw it"},
        {long_last + "track_lights = main\n", "the 36th line itself too long"},
        {std::string(36, '\n').substr(1) + "track_lights = main\n",
         "line 36 is a positional line (panel_text_b), whatever it says"},
    };
    for (const Case& c : cases) {
        const Read r = read(c.file);
        EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_sentence(r.report);
        EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << c.why;
        EXPECT_EQ(r.report.track_lights_line, 0) << c.why;
    }
    // Shows that the text was not lost: it went into the positional slot as an ordinary value.
    EXPECT_STREQ(read(cases[5].file).settings.panel_text_b, "track_lights = main");
}

TEST(TrackLightsSetting, TwoLinesAreRefusedNamingBoth) {
    const Read r = read(file_with("track_lights = main\nnote\nnote\nTRACK_LIGHTS = off\n"));
    EXPECT_EQ(r.report.fault, SettingFault::twice);
    // With the first line on 37 and two notes between, the second is on 40. The report keeps both
    // numbers, and fault_line holds the later one, where the conflict was found.
    EXPECT_EQ(r.report.fault_first_line, 37);
    EXPECT_EQ(r.report.fault_line, 40);
    EXPECT_EQ(fault_line(r.report),
              "*orvandel.tovek line 40: track_lights is set twice, on lines 37 and 40; keep one of the two lines");
    EXPECT_EQ(r.settings.track_lights.mode, TrackLightsMode::off) << "neither line is taken";

    const Read same = read(file_with("track_lights = main\ntrack_lights = main\n"));
    EXPECT_EQ(same.report.fault, SettingFault::twice) << "even the same value twice: one line must go";

    // The first refusal in the file is the one reported.
    const Read bad_first = read(file_with("track_lights = layout 64\ntrack_lights = main\n"));
    EXPECT_EQ(bad_first.report.fault, SettingFault::bad_value);
    EXPECT_EQ(bad_first.report.fault_line, 37);
}

TEST(TrackLightsSetting, PositionalValuesStayWhatTheyWereWhateverTheLineSays) {
    std::string head;
    // Every line gets a different value, from "value 1" to "value 36", so a slot filled from its
    // neighbour's line would show.
    for (int line = 1; line <= 36; ++line) head += "value " + std::to_string(line) + "\n";
    const Read plain = read(head);
    // One accepted and one refused line: neither outcome may touch the positional values, which
    // are compared with a reading of the same 36 lines alone.
    for (const char* below : {"track_lights = main\n", "track_lights = layout 64\n"}) {
        const Read r = read(head + below);
        // The walk goes through the slot table by pointer to member, so a slot added to the table
        // is compared here without a change to the test.
        for (const SettingSlot& slot : SETTING_SLOTS) {
            EXPECT_STREQ(r.settings.*(slot.field), plain.settings.*(slot.field)) << slot.name << " with " << below;
        }
        // lines_read counts the positional lines alone; the line below them does not raise it to
        // 37.
        EXPECT_EQ(r.report.lines_read, 36);
        EXPECT_EQ(r.report.long_line, 0);
    }
}

TEST(TrackLightsSetting, TextsAreCutToTheRoomGivenAndAlwaysEnded) {
    const Read r = read(file_with("track_lights = layout 64\n"));
    // Room for 11 characters and the ending zero, which is why both texts expected below are
    // exactly 11 characters long.
    char small[12];
    setting_fault_line(r.report, small, sizeof small);
    EXPECT_STREQ(small, "*orvandel.t");
    describe_setting_fault(r.report, small, sizeof small);
    EXPECT_STREQ(small, "track_light");
    // A value of 99 bytes that each need four to show still fits the room.
    const Read worst = read(file_with("track_lights = " + std::string(84, '\x01') + "\n"));
    // The line is 15 characters plus 84 bytes, 99 in all, so it is still judged by its value and
    // not refused for its length. Shown at four characters a byte, the value alone takes 336.
    ASSERT_EQ(worst.report.fault, SettingFault::bad_value);
    const std::string line = fault_line(worst.report);
    // The 1 is for the ending zero. A text cut to fit would fill the room exactly, so staying
    // strictly below it shows that nothing was cut.
    EXPECT_LT(line.size() + 1, SETTING_FAULT_TEXT_SIZE);
    // The last 8 characters are the end of the sentence, which a shortened text would have lost.
    EXPECT_EQ(line.substr(line.size() - 8), "0 to 63)");
}

}  // namespace
