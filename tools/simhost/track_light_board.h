// The track's own start lights as the add-on controls them with IS_OCO: the
// main lights over the grid, and the layout editor's start-light objects of
// each kind, per group. Lights the add-on does not control show whatever
// the simulator shows; the stand-in draws no race, so it only says that the
// simulator has them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "colour_text.h"
#include "sim_peer.h"

namespace oco {
constexpr std::uint8_t TYPE = 60;
constexpr std::uint8_t SIZE = 8;
constexpr std::uint8_t LIGHTS_RESET = 4;  // give back every light
constexpr std::uint8_t LIGHTS_SET = 5;    // control the lights named, showing Data's bulbs
constexpr std::uint8_t LIGHTS_UNSET = 6;  // give back the lights named
constexpr std::uint8_t INDEX_MAIN = 240;
constexpr std::uint8_t START_LIGHTS1 = 149;  // layout objects; 2 and 3 follow
constexpr std::uint8_t START_LIGHTS3 = 151;
constexpr std::uint8_t ALL_GROUPS = 255;  // Identifier: every group; the main lights have no other
constexpr std::uint8_t LAST_GROUP = 63;
constexpr std::uint8_t BULB_BITS = 0x0F;
}  // namespace oco

// True for the Indexes that name start lights: the main ones and 149 to 151.
bool names_start_lights(std::uint8_t index);

// One bulb of a kind of lights: its bit in Data, its name in scripts, its
// colour code when lit.
struct Bulb {
    std::uint8_t bit;
    const char* name;
    int colour;
};
// A kind's bulbs left to right: main red1 red2 red3 green; objects 1 and 2
// red amber green; object 3 red green. None for another Index.
std::vector<Bulb> bulbs_of(std::uint8_t index);

// "red1+red2" for the bulbs lit in `data`, "dark" when none is.
std::string lit_bulbs(std::uint8_t index, std::uint8_t data);

class TrackLightBoard {
public:
    // Which lights: an Index and a group (ALL_GROUPS for the main lights,
    // and for objects set in every group at once).
    using Unit = std::pair<std::uint8_t, std::uint8_t>;

    // Applies one IS_OCO; true when what the lights show changed. Anything
    // that is not an 8-byte IS_OCO with a known action, and SET or UNSET of
    // an Index that names no start lights, changes nothing. The main lights
    // are one unit whatever Identifier names them.
    bool apply(const Bytes& packet);
    // Every light back to the simulator (the link that controlled them is
    // gone). True when any was controlled.
    bool release_all();

    // Data's low 4 bits on the lights of `index` in `group`: the unit's own,
    // else the one set for every group of that kind; nothing when the
    // simulator has them.
    std::optional<std::uint8_t> shown(std::uint8_t index, std::uint8_t group) const;
    // Every unit under control and its bulbs.
    const std::map<Unit, std::uint8_t>& controlled() const { return controlled_; }

private:
    // Every group of the kind at `index` back to the simulator.
    void release_kind(std::uint8_t index);

    std::map<Unit, std::uint8_t> controlled_;
};

// The row that the terminal view and the pictures show:
// "track lights: main ●●●○  layout 7: 1 ●○○ 3 ○●", a lit bulb "●" in its
// colour and an unlit one "○" grey; the main lights first, then each group
// (group 255 as "all") with its kinds 1 to 3. With none under control:
// "track lights: the simulator's own".
std::vector<ColourRun> lights_row(const TrackLightBoard& lights);
