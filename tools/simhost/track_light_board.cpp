#include "track_light_board.h"

#include <iterator>

namespace {

constexpr int RED = 1;
constexpr int GREEN = 2;
constexpr int AMBER = 3;  // the simulator's yellow
constexpr int UNLIT = 9;  // the darker default grey
const char* const LIT_GLYPH = "\xE2\x97\x8F";    // U+25CF black circle
const char* const UNLIT_GLYPH = "\xE2\x97\x8B";  // U+25CB white circle

void add(std::vector<ColourRun>& runs, int colour, const std::string& text) {
    runs.push_back({colour, text, static_cast<int>(text.size())});
}

void add_bulbs(std::vector<ColourRun>& runs, std::uint8_t index, std::uint8_t data) {
    for (const Bulb& bulb : bulbs_of(index)) {
        const bool lit = (data & (1u << bulb.bit)) != 0;
        runs.push_back({lit ? bulb.colour : UNLIT, lit ? LIT_GLYPH : UNLIT_GLYPH, 1});
    }
}

}  // namespace

bool names_start_lights(std::uint8_t index) {
    return index == oco::INDEX_MAIN || (index >= oco::START_LIGHTS1 && index <= oco::START_LIGHTS3);
}

std::vector<Bulb> bulbs_of(std::uint8_t index) {
    if (index == oco::INDEX_MAIN) return {{0, "red1", RED}, {1, "red2", RED}, {2, "red3", RED}, {3, "green", GREEN}};
    if (index == oco::START_LIGHTS3) return {{0, "red", RED}, {3, "green", GREEN}};
    if (names_start_lights(index)) return {{0, "red", RED}, {1, "amber", AMBER}, {3, "green", GREEN}};
    return {};
}

std::string lit_bulbs(std::uint8_t index, std::uint8_t data) {
    std::string names;
    for (const Bulb& bulb : bulbs_of(index))
        if (data & (1u << bulb.bit)) names += (names.empty() ? "" : "+") + std::string(bulb.name);
    return names.empty() ? "dark" : names;
}

//  0 Size 8  1 Type 60  2 ReqI  3 Zero  4 OCOAction  5 Index  6 Identifier  7 Data
bool TrackLightBoard::apply(const Bytes& packet) {
    if (packet.size() != oco::SIZE || packet[0] != oco::SIZE || packet[1] != oco::TYPE) return false;
    const std::uint8_t action = packet[4];
    const std::uint8_t index = packet[5];
    // The main lights have no groups: whatever Identifier names them, they are one unit.
    const std::uint8_t group = index == oco::INDEX_MAIN ? oco::ALL_GROUPS : packet[6];
    if (action == oco::LIGHTS_RESET) return release_all();
    if (action != oco::LIGHTS_SET && action != oco::LIGHTS_UNSET) return false;
    if (!names_start_lights(index)) return false;
    const auto before = controlled_;
    // Every group of the kind named at once: no group's own setting is left.
    if (group == oco::ALL_GROUPS) release_kind(index);
    if (action == oco::LIGHTS_SET) {
        controlled_[{index, group}] = packet[7] & oco::BULB_BITS;
    } else if (group != oco::ALL_GROUPS) {
        // Gives back that group's own setting; one made for every group
        // stays, as the stand-in knows no layout to tell its groups apart.
        controlled_.erase({index, group});
    }
    return controlled_ != before;
}

void TrackLightBoard::release_kind(std::uint8_t index) {
    for (auto it = controlled_.begin(); it != controlled_.end();)
        it = it->first.first == index ? controlled_.erase(it) : std::next(it);
}

bool TrackLightBoard::release_all() {
    const bool any = !controlled_.empty();
    controlled_.clear();
    return any;
}

std::optional<std::uint8_t> TrackLightBoard::shown(std::uint8_t index, std::uint8_t group) const {
    if (index == oco::INDEX_MAIN) group = oco::ALL_GROUPS;
    if (auto own = controlled_.find({index, group}); own != controlled_.end()) return own->second;
    if (auto all = controlled_.find({index, oco::ALL_GROUPS}); all != controlled_.end()) return all->second;
    return std::nullopt;
}

std::vector<ColourRun> lights_row(const TrackLightBoard& lights) {
    std::vector<ColourRun> runs;
    add(runs, DEFAULT_COLOUR, "track lights:");
    const auto& controlled = lights.controlled();
    if (controlled.empty()) {
        add(runs, DEFAULT_COLOUR, " the simulator's own");
        return runs;
    }
    if (auto main = controlled.find({oco::INDEX_MAIN, oco::ALL_GROUPS}); main != controlled.end()) {
        add(runs, DEFAULT_COLOUR, " main ");
        add_bulbs(runs, oco::INDEX_MAIN, main->second);
    }
    // Groups in order, "all" (255) last; within one, the kinds 1 to 3.
    int group_shown = -1;
    for (unsigned group = 0; group <= oco::ALL_GROUPS; ++group) {
        for (std::uint8_t index = oco::START_LIGHTS1; index <= oco::START_LIGHTS3; ++index) {
            auto unit = controlled.find({index, static_cast<std::uint8_t>(group)});
            if (unit == controlled.end()) continue;
            if (group_shown != static_cast<int>(group)) {
                // Two blanks part one group from what stands before it.
                const std::string gap = runs.size() > 1 ? "  " : " ";
                add(runs, DEFAULT_COLOUR,
                    gap + "layout " + (group == oco::ALL_GROUPS ? std::string("all") : std::to_string(group)) + ":");
                group_shown = static_cast<int>(group);
            }
            add(runs, DEFAULT_COLOUR, " " + std::to_string(index - oco::START_LIGHTS1 + 1) + " ");
            add_bulbs(runs, index, unit->second);
        }
    }
    return runs;
}
