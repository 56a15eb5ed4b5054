// What the track's own start lights are sent for each value of the setting:
// the give-back when the program starts and the packets of each step of the
// light, against hex written from the object-control layout.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "recording_sink.h"
#include "sim_peer.h"
#include "track_lights.h"

namespace {

using PacketList = std::vector<std::string>;

PacketList hex_list(const std::vector<const char*>& literals) {
    PacketList list;
    for (const char* literal : literals) list.push_back(to_hex(from_hex(literal)));
    return list;
}

PacketList sent_hex(RecordingSink& sink) {
    PacketList list;
    for (const Bytes& p : sink.take()) list.push_back(to_hex(p));
    return list;
}

constexpr LightStep STEPS[] = {LightStep::signal_drawn, LightStep::first_yellow, LightStep::second_yellow,
                               LightStep::third_yellow, LightStep::green,        LightStep::removed};
constexpr const char* STEP_NAMES[] = {"signal drawn", "first yellow", "second yellow",
                                      "third yellow", "green",        "removed"};

// 8 bytes each: Size 8, Type 60 (3C), ReqI 0, Zero 0, then action, index,
// identifier and bulbs. Main lights: index F0, identifier FF. Layout objects
// 95, 96, 97 with the group as identifier.
struct SettingCase {
    TrackLights setting;
    std::vector<const char*> release;
    std::vector<const char*> steps[6];  // in the order of STEPS
    const char* why;
};

TEST(TrackLights, EachSettingSendsItsPacketsAtEachStep) {
    const SettingCase cases[] = {
        {{TrackLightsMode::off, 7}, {}, {{}, {}, {}, {}, {}, {}},
         "off sends nothing at all, whatever group is left in the setting"},
        {{TrackLightsMode::main, 9},
         {"08 3C 00 00 04 00 00 00"},
         {{"08 3C 00 00 05 F0 FF 00"},
          {"08 3C 00 00 05 F0 FF 01"},
          {"08 3C 00 00 05 F0 FF 03"},
          {"08 3C 00 00 05 F0 FF 07"},
          {"08 3C 00 00 05 F0 FF 08"},
          {"08 3C 00 00 04 00 00 00"}},
         "main: taken dark, one more red per yellow lamp, green alone, all given back; the group is not used"},
        {{TrackLightsMode::layout, 7},
         {"08 3C 00 00 04 00 00 00"},
         {{"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 96 07 01", "08 3C 00 00 05 97 07 01"},
          {"08 3C 00 00 05 95 07 03", "08 3C 00 00 05 96 07 03"},
          {},
          {},
          {"08 3C 00 00 05 95 07 08", "08 3C 00 00 05 96 07 08", "08 3C 00 00 05 97 07 08"},
          {"08 3C 00 00 06 95 07 00", "08 3C 00 00 06 96 07 00", "08 3C 00 00 06 97 07 00"}},
         "layout group 7: red, red and amber where there is amber, nothing for the 2nd and 3rd lamps, "
         "green, each kind given back by name"},
        {{TrackLightsMode::layout, 63},
         {"08 3C 00 00 04 00 00 00"},
         {{"08 3C 00 00 05 95 3F 01", "08 3C 00 00 05 96 3F 01", "08 3C 00 00 05 97 3F 01"},
          {"08 3C 00 00 05 95 3F 03", "08 3C 00 00 05 96 3F 03"},
          {},
          {},
          {"08 3C 00 00 05 95 3F 08", "08 3C 00 00 05 96 3F 08", "08 3C 00 00 05 97 3F 08"},
          {"08 3C 00 00 06 95 3F 00", "08 3C 00 00 06 96 3F 00", "08 3C 00 00 06 97 3F 00"}},
         "layout group 63, the highest the layout editor gives"},
        {{TrackLightsMode::layout, 0},
         {"08 3C 00 00 04 00 00 00"},
         {{"08 3C 00 00 05 95 00 01", "08 3C 00 00 05 96 00 01", "08 3C 00 00 05 97 00 01"},
          {"08 3C 00 00 05 95 00 03", "08 3C 00 00 05 96 00 03"},
          {},
          {},
          {"08 3C 00 00 05 95 00 08", "08 3C 00 00 05 96 00 08", "08 3C 00 00 05 97 00 08"},
          {"08 3C 00 00 06 95 00 00", "08 3C 00 00 06 96 00 00", "08 3C 00 00 06 97 00 00"}},
         "layout group 0 is a group of its own, not every group (FF)"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        release_track_lights(sink, c.setting);
        EXPECT_EQ(sent_hex(sink), hex_list(c.release)) << c.why << ": the give-back at start";
        for (std::size_t i = 0; i < std::size(STEPS); ++i) {
            follow_light_step(sink, c.setting, STEPS[i]);
            EXPECT_EQ(sent_hex(sink), hex_list(c.steps[i])) << c.why << ": step " << STEP_NAMES[i];
        }
    }
}

// A mode byte that no reader gives (a damaged or newer setting) takes no
// lights and gives none back: the simulator's own lights run as always.
TEST(TrackLights, AModeOutsideTheKnownOnesCountsAsOff) {
    const TrackLights unknown{static_cast<TrackLightsMode>(3), 7};
    RecordingSink sink;
    release_track_lights(sink, unknown);
    for (const LightStep step : STEPS) follow_light_step(sink, unknown, step);
    EXPECT_TRUE(sink.sent().empty());
}

}  // namespace
