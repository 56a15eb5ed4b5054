// The stand-in's prompt without a terminal: which of the bytes a terminal
// sends reach the line editor, what Tab completes, where the history goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "completion.h"
#include "line_editor.h"
#include "prompt_keys.h"

namespace {

// Copies what the filter has let through and then empties it, so a second call on the same filter
// returns only what came since the first. The test of the lone Escape relies on this: it reads
// "ab", then "[Cc" without the "ab" again.
std::wstring passed(KeyFilter& filter) {
    std::wstring out(filter.ready().begin(), filter.ready().end());
    filter.ready().clear();
    return out;
}

// Each element of `reads` becomes one feed() call, so two elements cut a sequence or a character
// between calls. `passed` is the output of them all together.
struct KeyCase {
    const char* why;
    std::vector<std::string> reads;  // one read() each
    std::wstring passed;
};

TEST(PromptKeys, PassesEditingKeysAndDropsEverythingElseWhole) {
    // Some literals are split, as in "\x1b" "b", because a hex escape takes in every hex digit
    // that follows and would swallow the b. The NUL case gives its length, 4, since a plain C
    // string would end at the NUL. Alt-b comes through where Alt-z is dropped, so an Escape and a
    // letter are judged by the letter.
    const KeyCase cases[] = {
        {"plain text", {"say Mara hi"}, L"say Mara hi"},
        {"arrows in both cursor-key forms", {"a\x1b[Db\x1bOA"}, L"a\x1b[Db\x1bOA"},
        {"Home, End and Delete", {"\x1b[H\x1b[4~\x1b[3~"}, L"\x1b[H\x1b[4~\x1b[3~"},
        {"editing control keys and Enter", {"\x01\x05\x15\x17\x7f\t\r"}, L"\x01\x05\x15\x17\x7f\t\r"},
        {"F5 is a sequence nobody edits with", {"a\x1b[15~b"}, L"ab"},
        {"F1 in its SS3 form", {"a\x1bOPb"}, L"ab"},
        {"a mouse report with parameters", {"a\x1b[<0;10;5Mb"}, L"ab"},
        {"Alt and a letter that means nothing", {"a\x1bzb"}, L"ab"},
        {"a sequence cut over two reads is still one key", {"a\x1b[", "1;5Db"}, L"a\x1b[1;5Db"},
        {"an unknown sequence cut over two reads is dropped whole", {"a\x1b[2", "0~b"}, L"ab"},
        {"Escape then Enter: the Escape alone is dropped", {"a\x1b\r"}, L"a\r"},
        {"two Escapes then an arrow", {"\x1b\x1b\x1b[C"}, L"\x1b[C"},
        {"Ctrl-L would clear the view, Ctrl-V insert a control byte", {"a\x0c\x16\x1b" "b"}, L"a\x1b" "b"},
        {"NUL, bell and the like", {std::string("a\0\x07\x1c", 4) + "b"}, L"ab"},
        {"UTF-8, also split over reads", {"\xc3\xa9", "\xe2\x80", "\xa2"}, L"\u00e9\u2022"},
        {"broken UTF-8: a lone continuation byte, a lead without its rest", {"a\x80\xc3" "b"}, L"ab"},
        {"an overlong encoding", {"a\xe0\x80\xaf" "b"}, L"ab"},
    };
    // A new filter for each case, so bytes held back by one cannot leak into the next. The time
    // stays 0 and expire() is not called: the bytes alone must settle every case, which is why
    // nothing may be held at the end.
    for (const auto& c : cases) {
        KeyFilter filter;
        for (const auto& read : c.reads) filter.feed(read.data(), read.size(), 0);
        EXPECT_EQ(passed(filter), c.passed) << c.why;
        EXPECT_FALSE(filter.holding()) << c.why;
        EXPECT_FALSE(filter.interrupted()) << c.why;
    }
}

// The third argument of feed() is the time in milliseconds, so the test sets the clock itself and
// needs no sleep.
TEST(PromptKeys, ALoneEscapeWaitsForItsRestThenGoes) {
    KeyFilter filter;
    filter.feed("ab\x1b", 3, 1000);
    EXPECT_EQ(passed(filter), L"ab");
    EXPECT_TRUE(filter.holding());
    filter.expire(1000 + KeyFilter::ESCAPE_WAIT_MS - 1);
    EXPECT_TRUE(filter.holding()) << "the rest of a sequence may still come";
    // The wait ends when exactly ESCAPE_WAIT_MS have gone by; one millisecond less, above, still
    // holds the Escape.
    filter.expire(1000 + KeyFilter::ESCAPE_WAIT_MS);
    EXPECT_FALSE(filter.holding());
    // Had the Escape still been held, "[C" would have completed a right arrow. It was dropped and
    // not passed on, so these are three plain characters.
    filter.feed("[Cc", 3, 2000);
    EXPECT_EQ(passed(filter), L"[Cc") << "after the wait it is text again";
}

// Byte 3 raises the flag and stays out of the output, while the text before it can still be read.
TEST(PromptKeys, CtrlCAsAByteEndsTheRun) {
    KeyFilter filter;
    filter.feed("ab\x03", 3, 0);
    EXPECT_TRUE(filter.interrupted());
    EXPECT_EQ(passed(filter), L"ab");
}

// Ties the key table to the filter: a key added to EDITING_KEYS that the filter drops or cuts
// fails here, under its function's name.
TEST(PromptKeys, EveryEditingKeyIsAWholeSequenceTheFilterPasses) {
    for (std::size_t i = 0; i < EDITING_KEY_COUNT; ++i) {
        const std::string key = EDITING_KEYS[i].bytes;
        KeyFilter filter;
        filter.feed(key.data(), key.size(), 0);
        // Widens byte by byte without decoding UTF-8, which fits only sequences made of ASCII
        // bytes.
        EXPECT_EQ(passed(filter), std::wstring(key.begin(), key.end())) << EDITING_KEYS[i].function;
    }
}

// `insert` is only what Tab adds at the cursor, with a blank after it when a single word fits:
// "jo" gets "in ". When several fit, it is what they share beyond the typed part, and `choices`
// lists them: "sa" gets "y", with say and sayraw.
struct CompletionCase {
    const char* why;
    std::string before_cursor;
    std::string insert;
    std::vector<std::string> choices;
};

TEST(PromptCompletion, CommandWordsThenJoinedNames) {
    // Mara and Marek agree up to "Mar", so "Ma" gains an "r" and stops there; Tom is the one name
    // that completes at once.
    const std::vector<std::string> players = {"Mara", "Marek", "Tom"};
    const CompletionCase cases[] = {
        {"one command", "jo", "in ", {}},
        {"two commands: as far as they agree", "sa", "y", {"say", "sayraw"}},
        {"say already whole, sayraw still possible", "say", "", {"say", "sayraw"}},
        {"nothing typed: every command", "", "", {"carinfo", "drive", "go", "halt", "help", "join", "keepalive", "leave",
                                                  "mute", "present", "quit", "say", "sayraw", "shifti", "snapshot",
                                                  "spectate", "unmute", "view"}},
        {"five commands start with s", "s", "", {"say", "sayraw", "shifti", "snapshot", "spectate"}},
        {"a driver's name after go", "go Ma", "r", {"Mara", "Marek"}},
        {"at is for scripts only", "a", "", {}},
        {"shifti", "sh", "ifti ", {}},
        {"no command starts so", "x", "", {}},
        {"one name after say", "say T", "om ", {}},
        {"two names", "say Ma", "r", {"Mara", "Marek"}},
        {"a name after say's blank", "say ", "", {"Mara", "Marek", "Tom"}},
        {"the chat text is not completed", "say Mara T", "", {}},
        {"a name after shifti", "shifti T", "om ", {}},
        {"the host's own screen after view", "view h", "ost ", {}},
        {"every name and the host after shifti", "shifti ", "", {"Mara", "Marek", "Tom", "host"}},
        {"nothing after view's name", "view Tom x", "", {}},
        {"say takes no host", "say h", "", {}},
        {"join takes a new name", "join M", "", {}},
        {"present takes a new name too", "present M", "", {}},
        {"a name after leave", "leave Ma", "r", {"Mara", "Marek"}},
        {"leave takes no host", "leave h", "", {}},
        {"wait is for scripts only", "wa", "", {}},
    };
    for (const auto& c : cases) {
        const Completion got = complete_prompt(c.before_cursor, players);
        EXPECT_EQ(got.insert, c.insert) << c.why;
        EXPECT_EQ(got.choices, c.choices) << c.why;
    }
}

// Tab's words come from the command table, and the parser reads the words
// on its own: Tab offers exactly the commands the prompt runs.
TEST(PromptCompletion, OffersExactlyTheCommandsThePromptRuns) {
    // One valid line for each command, in the order of PROMPT_COMMANDS. A new command needs its
    // line at the same place here.
    const std::vector<std::string> typed = {"carinfo on",  "drive Mara",  "go Mara",         "halt Mara",
                                            "help",        "join Mara admin", "keepalive",   "leave Mara",
                                            "mute",        "present Ana", "quit",            "say Mara hi",
                                            "sayraw 2 ^8!fb", "shifti Mara", "snapshot screen.svg", "spectate Mara",
                                            "unmute",      "view host"};
    std::vector<std::string> words;
    for (const auto& line : typed) {
        EXPECT_EQ(parse_command(line).error, "") << line;
        // For a line without a blank, find() gives npos and substr() keeps the whole line, as with
        // "help".
        words.push_back(line.substr(0, line.find(' ')));
    }
    // Vectors compare by length and order, so a missing, extra or moved word fails.
    EXPECT_EQ(words, PROMPT_COMMANDS);
}

// The environment belongs to the whole process, so the test puts back what it changes. Its checks
// are EXPECT, not ASSERT, so a failed one still reaches the lines that restore it.
TEST(PromptHistory, UnderTheStateDirectory) {
    const char* old_state = std::getenv("XDG_STATE_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied before the first setenv(), which may invalidate the text getenv() pointed to.
    // Afterwards the old pointers serve only to tell whether a variable was set.
    const std::string saved_state = old_state != nullptr ? old_state : "";
    const std::string saved_home = old_home != nullptr ? old_home : "";

    ::setenv("HOME", "/home/mara", 1);
    ::setenv("XDG_STATE_HOME", "/tmp/state", 1);
    EXPECT_EQ(prompt_history_file(), "/tmp/state/vistrelle/simhost_history");
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(prompt_history_file(), "/home/mara/.local/state/vistrelle/simhost_history") << "a relative one is ignored";
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(prompt_history_file(), "/home/mara/.local/state/vistrelle/simhost_history");
    ::unsetenv("HOME");
    EXPECT_EQ(prompt_history_file(), "") << "no place to keep it";

    // Both variables are unset by now, so one that was missing at the start is already as it was.
    if (old_state != nullptr) ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    if (old_home != nullptr) ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
