// The four-lamp start light drawn with buttons on every connection's screen:
// three black lamps over a red one, the upper three turning yellow a second
// apart after 7 s, the last turning green after a random 3.301-5 s, and the
// whole light deleted 5 s later.
#pragma once

#include <cstdlib>
#include <functional>

#include "packet_sink.h"
#include "settings.h"

// Where the light's waits and its one random number come from. The program
// uses real_light_timing(); tests put in their own so that a run is checked
// pause by pause without taking 19 seconds.
struct LightTiming {
    std::function<void(int ms)> pause;
    std::function<int()> next_random;  // a non-negative integer per call
};

// Blocks the calling thread for at least `ms` milliseconds. A sleep cut short
// by a signal goes on for the time that remains, so a pause is never shorter.
void sleep_ms(int ms);

// sleep_ms and std::rand. Nothing in the program seeds std::rand, so every
// run of the program draws the same sequence of delays.
const LightTiming& real_light_timing();

// low + (r mod (high - low + 1)) for the next value r of `next_random`.
int random_in_range(int low, int high, const std::function<int()>& next_random = std::rand);

// Writes the light's 27 packets into `sink` with their pauses and returns
// after the last deletion, 17.301 to 19 s later. Nothing is read from the
// link meanwhile. The track's start lights named by `track_lights` follow
// the lamps, each change right after the button it matches, and are given
// back after the last deletion; off, the default, sends the 27 alone.
void run_start_light(PacketSink& sink, const LightTiming& timing = real_light_timing(),
                     TrackLights track_lights = TrackLights{});
