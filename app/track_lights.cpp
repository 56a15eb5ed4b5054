#include "track_lights.h"

#include <cstddef>

#include "object_control_record.h"

namespace {

// The start-light objects of a layout. The first two have an amber bulb, the
// third has not, so it stays red while the others show red and amber.
constexpr std::uint8_t LAYOUT_OBJECTS[] = {AXO_START_LIGHTS1, AXO_START_LIGHTS2, AXO_START_LIGHTS3};
constexpr std::size_t ALL_LAYOUT_OBJECTS = 3;
constexpr std::size_t OBJECTS_WITH_AMBER = 2;

// What each step sets, by LightStep up to `green`. The main lights count the
// yellow lamps with their three reds and take no bulb while the signal is
// dark (Data 0 still takes them over). A layout object has one red for the
// whole wait, so it changes only where its colour does: red when the signal
// appears, red and amber with the first yellow lamp, green with the green.
struct StepBulbs {
    std::uint8_t main;
    std::uint8_t layout;
    std::size_t layout_objects;  // how many of LAYOUT_OBJECTS are set, from the first
};
constexpr StepBulbs SET_STEPS[] = {
    {0, OCO_AXO_RED, ALL_LAYOUT_OBJECTS},                                                  // signal_drawn
    {OCO_MAIN_RED1, OCO_AXO_RED | OCO_AXO_AMBER, OBJECTS_WITH_AMBER},                      // first_yellow
    {OCO_MAIN_RED1 | OCO_MAIN_RED2, 0, 0},                                                 // second_yellow
    {OCO_MAIN_RED1 | OCO_MAIN_RED2 | OCO_MAIN_RED3, 0, 0},                                 // third_yellow
    {OCO_MAIN_GREEN, OCO_AXO_GREEN, ALL_LAYOUT_OBJECTS},                                   // green
};
static_assert(sizeof SET_STEPS / sizeof SET_STEPS[0] == static_cast<std::size_t>(LightStep::removed),
              "one row per step before the removal");

void send_object_control(PacketSink& sink, std::uint8_t action, std::uint8_t index, std::uint8_t identifier,
                         std::uint8_t data) {
    const IS_OCO oco = make_object_control_record(action, index, identifier, data);
    sink.write_packet(&oco);
}

// The main lights: a SET at every step, and at the removal a RESET, which
// gives them back whole (they are the only lights the add-on took).
void follow_main_lights(PacketSink& sink, LightStep step) {
    if (step == LightStep::removed) {
        send_object_control(sink, OCO_LIGHTS_RESET, 0, 0, 0);
        return;
    }
    send_object_control(sink, OCO_LIGHTS_SET, OCO_INDEX_MAIN, OCO_IDENTIFIER_ALL,
                        SET_STEPS[static_cast<std::size_t>(step)].main);
}

// The objects of one layout group: each given back by name at the removal,
// so that lights of other groups, which someone else may hold, are left alone.
void follow_layout_lights(PacketSink& sink, std::uint8_t group, LightStep step) {
    if (step == LightStep::removed) {
        for (const std::uint8_t object : LAYOUT_OBJECTS) send_object_control(sink, OCO_LIGHTS_UNSET, object, group, 0);
        return;
    }
    const StepBulbs& row = SET_STEPS[static_cast<std::size_t>(step)];
    for (std::size_t i = 0; i < row.layout_objects; ++i) {
        send_object_control(sink, OCO_LIGHTS_SET, LAYOUT_OBJECTS[i], group, row.layout);
    }
}

}  // namespace

void release_track_lights(PacketSink& sink, TrackLights setting) {
    // Only main and layout ever take lights; off, and a value the reader
    // never gives, have nothing to give back.
    if (setting.mode != TrackLightsMode::main && setting.mode != TrackLightsMode::layout) return;
    send_object_control(sink, OCO_LIGHTS_RESET, 0, 0, 0);
}

void follow_light_step(PacketSink& sink, TrackLights setting, LightStep step) {
    switch (setting.mode) {
    case TrackLightsMode::main:
        follow_main_lights(sink, step);
        break;
    case TrackLightsMode::layout:
        follow_layout_lights(sink, setting.group, step);
        break;
    case TrackLightsMode::off:
    default:
        break;
    }
}
