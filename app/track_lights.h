// The track's own start lights made to follow the start light of buttons:
// which IS_OCO packets go out, for the `track_lights` setting, at each moment
// the buttons change. With the setting off nothing is ever written.
#pragma once

#include <cstdint>

#include "packet_sink.h"
#include "settings.h"

// The moments of the button light that the track's lights follow, in the
// order a run passes them.
enum class LightStep : std::uint8_t {
    signal_drawn,   // the whole signal shown: three dark lamps over a red one
    first_yellow,   // the upper lamps turn yellow one by one
    second_yellow,
    third_yellow,
    green,          // the red lamp turns green
    removed,        // every button of the light deleted
};

// Writes into `sink` the packet that gives every light the add-on may still
// hold back to the simulator: a run before this one may have ended with the
// link in the middle of a light. Nothing when the setting is off.
void release_track_lights(PacketSink& sink, TrackLights setting);

// Writes into `sink` the packets that bring the lights named by `setting` to
// `step`: to be called right after the button packets of that step, so the
// track never shows what the buttons do not show yet. Nothing when the
// setting is off, nor at a step those lights have no bulb for.
void follow_light_step(PacketSink& sink, TrackLights setting, LightStep step);
