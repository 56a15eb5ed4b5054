// The four-lamp start light drawn with buttons on every connection's screen:
// three black lamps over a red one, the upper three turning yellow a second
// apart after 7 s, the last turning green after a random 3.301-5 s, and the
// whole light deleted 5 s later.
#pragma once

#include "clock.h"
#include "packet_sink.h"
#include "random_source.h"
#include "settings.h"

class ReactionReferee;

// low + (r mod (high - low + 1)) for the next value r of `next_random`.
int random_in_range(int low, int high, const RandomSource& next_random);

// Writes the light's 27 packets into `sink`, pausing on `clock` between
// them, and returns after the last deletion, 17.301 to 19 s of `clock`
// later; the green delay is drawn from `next_random`. Nothing is read from
// the link meanwhile. The track's start lights named by `track_lights`
// follow the lamps, each change right after the button it matches, and are
// given back after the last deletion; off sends the 27 alone. With a
// `referee` (reaction_times = on), the light begins one of its lights and
// asks for the simulator's time (TINY_GTH) with the three ReqIs it gives:
// after the first step (the 14 packets that show red, the track's lights
// with them), after the green step and after the deletions (the track's
// lights given back first); with none, not once.
void run_start_light(PacketSink& sink, Clock& clock, const RandomSource& next_random, TrackLights track_lights,
                     ReactionReferee* referee = nullptr);
