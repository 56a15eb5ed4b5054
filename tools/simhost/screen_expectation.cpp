/*
 * Reads the words of a script's chat and button expectations into a ScreenExpectation, and later
 * holds that against a ScreenModel. Parsing looks at the words alone, so a name is not checked
 * here against who is connected; the caller passes the connection's number when it compares. Both
 * steps return an optional with opposite senses: an empty result means failure when parsing and
 * success when comparing.
 */
#include "screen_expectation.h"

#include "colour_text.h"
#include "commands.h"
#include "whole_number.h"

namespace {

const char* const CHAT_USAGE = "expect chat wants a name, shows or lacks, then the text";
const char* const BUTTON_USAGE = "expect button wants a name, a ClickID of 0 to 239, then shown or absent";

// Splits off the first word; `rest` keeps everything after the one blank
// that follows it, so an expected text keeps its own spacing.
std::string first_word(const std::string& line, std::string& rest) {
    std::size_t begin = 0;
    while (begin < line.size() && line[begin] == ' ') ++begin;
    std::size_t end = begin;
    while (end < line.size() && line[end] != ' ') ++end;
    // `rest` is written before the word is cut out of `line`, so a caller must pass two different
    // strings. "Mara shows hi" gives the word "Mara" and leaves "shows hi".
    rest = end < line.size() ? line.substr(end + 1) : "";
    return line.substr(begin, end - begin);
}

std::string whose(const std::string& name) { return name == HOST_NAME ? "the host's" : name + "'s"; }

}  // namespace

std::optional<ScreenExpectation> parse_screen_expectation(const std::string& kind, const std::string& words,
                                                          std::string& error) {
    ScreenExpectation expected;
    expected.written = kind + " " + words;
    std::string rest;
    expected.name = first_word(words, rest);
    std::string after;
    const std::string verb = first_word(rest, after);
    if (kind == "chat") {
        if (expected.name.empty() || (verb != "shows" && verb != "lacks") || after.empty()) {
            error = CHAT_USAGE;
            return std::nullopt;
        }
        expected.what = verb == "shows" ? ScreenExpectation::What::ChatShows : ScreenExpectation::What::ChatLacks;
        expected.text = after;
        return expected;
    }
    // A button's ClickID is below 240: the simulator keeps no more.
    long long click_id = 0;
    std::string tail;
    // A single blank after the state leaves `tail` empty and passes, while "shown x" leaves "x"
    // and is refused.
    const std::string state = first_word(after, tail);
    if (expected.name.empty() || !whole_number(verb, 239, click_id) || (state != "shown" && state != "absent") ||
        !tail.empty()) {
        error = BUTTON_USAGE;
        return std::nullopt;
    }
    expected.click_id = static_cast<std::uint8_t>(click_id);
    expected.what = state == "shown" ? ScreenExpectation::What::ButtonShown : ScreenExpectation::What::ButtonAbsent;
    return expected;
}

// The expected name only serves the wording; `ucid` picks the screen. A connection without a
// screen has no buttons, so "absent" holds for it and "shown" fails.
std::optional<std::string> screen_mismatch(const ScreenExpectation& expected, const ScreenModel& screen,
                                           std::uint8_t ucid) {
    using What = ScreenExpectation::What;
    if (expected.what == What::ButtonShown || expected.what == What::ButtonAbsent) {
        const bool shown = screen.buttons(ucid).count(expected.click_id) != 0;
        if (shown == (expected.what == What::ButtonShown)) return std::nullopt;
        return whose(expected.name) + " screen " + (shown ? "shows" : "has no") + " button " +
               std::to_string(expected.click_id);
    }
    // The first line holding the text settles both cases: it fulfils "shows", and for "lacks" it
    // is the line quoted in the answer.
    for (const ChatLine* line : screen.chat_of(ucid)) {
        const std::string shown = plain_text(line->text);
        if (shown.find(expected.text) == std::string::npos) continue;
        if (expected.what == What::ChatShows) return std::nullopt;
        return whose(expected.name) + " chat shows \"" + shown + "\"";
    }
    if (expected.what == What::ChatLacks) return std::nullopt;
    return whose(expected.name) + " chat has no line with \"" + expected.text + "\"";
}
