// What a script says the track's lights must show at that moment:
//   expect lights main STATE
//   expect lights layout1|layout2|layout3 GROUP STATE   (GROUP 0 to 63, or all)
//   expect lights all simulator
// STATE is "simulator" (not under the add-on's control), "dark" (controlled,
// no bulb lit) or the lit bulbs joined by "+", in any order: red1 red2 red3
// green for the main lights, red amber green for layout objects 1 and 2,
// red green for object 3.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "track_light_board.h"

struct LightsExpectation {
    enum class Which { Main, Layout, Everything };
    Which which = Which::Main;
    std::uint8_t index = oco::INDEX_MAIN;  // Layout: 149 to 151
    std::uint8_t group = oco::ALL_GROUPS;  // Layout: 0 to 63, or ALL_GROUPS
    std::optional<std::uint8_t> bulbs;     // nothing: the simulator has them
    std::string written;                   // as the script wrote it, after "lights "
};

// The words after "expect lights"; nothing, and `error` set, when they do not
// read as above.
std::optional<LightsExpectation> parse_lights_expectation(const std::string& words, std::string& error);

// Nothing when `lights` show what is expected, else what they show instead:
// "main lights show red1+red2+red3, not green".
std::optional<std::string> lights_mismatch(const LightsExpectation& expected, const TrackLightBoard& lights);
