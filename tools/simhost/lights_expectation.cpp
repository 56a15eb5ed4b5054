/*
 * Reads the words after `expect lights` into a LightsExpectation, and later compares it with what
 * the TrackLightBoard holds. Both halves rest on one distinction: an empty `bulbs` means that the
 * simulator has the lights, while a value of 0 means that the add-on controls them with no bulb
 * lit. Parsing leaves a message in `error` when it returns nothing; for lights_mismatch, nothing
 * is the good outcome.
 */
#include "lights_expectation.h"

#include <sstream>
#include <vector>

#include "whole_number.h"

namespace {

const char* const SIMULATOR = "simulator";
const char* const USAGE =
    "expect lights wants main STATE, layout1|layout2|layout3 GROUP STATE or all simulator; STATE is simulator, "
    "dark or lit bulbs joined by +";

std::vector<std::string> split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// "red1+green" into Data's bits for the kind at `index`; "dark" is none.
std::optional<std::uint8_t> bulbs_named(std::uint8_t index, const std::string& state, std::string& error) {
    // Zero bits is a result like any other; an empty return stands for an error, with its text in
    // `error`.
    if (state == "dark") return std::uint8_t{0};
    std::uint8_t bits = 0;
    std::string bulbs_here;
    // Gathered for the error message alone, so that it can list the names that fit this kind of
    // lights.
    for (const Bulb& bulb : bulbs_of(index)) bulbs_here += (bulbs_here.empty() ? "" : " ") + std::string(bulb.name);
    std::istringstream names(state);
    for (std::string name; std::getline(names, name, '+');) {
        bool known = false;
        for (const Bulb& bulb : bulbs_of(index)) {
            if (name != bulb.name) continue;
            known = true;
            if (bits & (1u << bulb.bit)) {
                error = "expect lights: " + name + " named twice";
                return std::nullopt;
            }
            // Each name sets its own bit, so the order does not matter: bulbs at bits 0 and 2 give
            // 1 | 4 = 5 either way round.
            bits = static_cast<std::uint8_t>(bits | (1u << bulb.bit));
        }
        if (!known) {
            error = "expect lights: no bulb \"" + name + "\" here (" + bulbs_here + ", or dark, or simulator)";
            return std::nullopt;
        }
    }
    return bits;
}

std::string which_lights(const LightsExpectation& expected) {
    switch (expected.which) {
    case LightsExpectation::Which::Main: return "main lights";
    case LightsExpectation::Which::Everything: return "track lights";
    case LightsExpectation::Which::Layout: break;
    }
    const std::string group = expected.group == oco::ALL_GROUPS ? "all" : std::to_string(expected.group);
    // Turns the index back into the script's number: 151 is 151 - 149 + 1, so "layout3".
    return "layout" + std::to_string(expected.index - oco::START_LIGHTS1 + 1) + " lights of group " + group;
}

std::string state_of(std::uint8_t index, std::optional<std::uint8_t> bulbs) {
    return bulbs ? lit_bulbs(index, *bulbs) : std::string("the simulator's");
}

}  // namespace

std::optional<LightsExpectation> parse_lights_expectation(const std::string& words, std::string& error) {
    const std::vector<std::string> w = split(words);
    LightsExpectation expected;
    // Joined again with single spaces, so messages look the same however the script spaced its
    // words.
    for (const auto& word : w) expected.written += (expected.written.empty() ? "" : " ") + word;
    std::string state;
    // `which`, `index` and `group` already stand for the main lights by default, so only the state
    // is left to read.
    if (w.size() == 2 && w[0] == "main") {
        state = w[1];
    } else if (w.size() == 2 && w[0] == "all" && w[1] == SIMULATOR) {
        expected.which = LightsExpectation::Which::Everything;
        return expected;
    } else if (w.size() == 3 && (w[0] == "layout1" || w[0] == "layout2" || w[0] == "layout3")) {
        expected.which = LightsExpectation::Which::Layout;
        // The last digit gives the index: for "layout2", '2' - '1' is 1, one past START_LIGHTS1.
        expected.index = static_cast<std::uint8_t>(oco::START_LIGHTS1 + (w[0].back() - '1'));
        long long group = 0;
        if (w[1] == "all") {
            expected.group = oco::ALL_GROUPS;
        } else if (whole_number(w[1], oco::LAST_GROUP, group)) {
            expected.group = static_cast<std::uint8_t>(group);
        } else {
            error = "expect lights: a layout group is 0 to 63, or all";
            return std::nullopt;
        }
        state = w[2];
    } else {
        error = USAGE;
        return std::nullopt;
    }
    // Leaves `bulbs` empty, which is how an expectation says that the simulator has the lights.
    if (state == SIMULATOR) return expected;
    expected.bulbs = bulbs_named(expected.index, state, error);
    if (!expected.bulbs) return std::nullopt;
    return expected;
}

std::optional<std::string> lights_mismatch(const LightsExpectation& expected, const TrackLightBoard& lights) {
    // Maps an index and group to the lit bits, for the lights under the add-on's control. What has
    // no entry here is the simulator's.
    const auto& controlled = lights.controlled();
    if (expected.which == LightsExpectation::Which::Everything) {
        if (controlled.empty()) return std::nullopt;
        return "the add-on still controls " + std::to_string(controlled.size()) + " of the track's lights, not none";
    }
    std::optional<std::uint8_t> shown;
    if (expected.which == LightsExpectation::Which::Layout && expected.group == oco::ALL_GROUPS && !expected.bulbs) {
        // Every group of the kind given back: none of them may be left.
        for (const auto& unit : controlled)
            if (unit.first.first == expected.index) shown = unit.second;
    } else if (expected.which == LightsExpectation::Which::Layout && expected.group == oco::ALL_GROUPS) {
        // Looks for the entry made for all groups at once. Groups set one by one to the same bulbs
        // do not meet this expectation.
        if (auto all = controlled.find({expected.index, oco::ALL_GROUPS}); all != controlled.end()) shown = all->second;
    } else {
        shown = lights.shown(expected.index, expected.group);
    }
    // Two empty values are equal, but empty and 0 are not, so "simulator" and "dark" are not taken
    // for each other.
    if (shown == expected.bulbs) return std::nullopt;
    return which_lights(expected) + " show " + state_of(expected.index, shown) + ", not " +
           state_of(expected.index, expected.bulbs);
}
