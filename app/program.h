// The program's spine: settings, link, banner, greeting, packet loop.
#pragma once

#include <chrono>
#include <istream>

#include "cinsim.h"
#include "clock.h"
#include "link_limits.h"
#include "link_request.h"
#include "packet_sink.h"
#include "random_source.h"
#include "settings.h"

constexpr const char* PROGRAM_NAME = "^3Tovek^7DEV";
constexpr char COMMAND_PREFIX = '!';
// Car information is asked for every second (ISF_MCI) and then passed over by the loop, as it always was.
constexpr std::uint16_t CAR_INFO_INTERVAL_MS = 1000;
// The InSim version the add-on identifies with when it switches the track's
// start lights: the object-control packet needs 7 or more, and 8 is the last
// version whose Size byte still counts bytes. Otherwise it sends 0, as it
// always has (the simulator then takes it for version 6). The reaction times
// ask for the same version, since the cars' starts (IS_CSC) come only to a
// program that identifies with a recent one.
constexpr std::uint8_t TRACK_LIGHTS_INSIM_VERSION = 8;

// The link's limits in the shipped program. The simulator sends a keep-alive
// every 30 s and itself drops an InSim connection from which nothing has
// come for 70 s: on a live link a byte arrives at least every 30 s, and after
// 70 s of silence the link is gone. A connection not made within 10 s never
// will be soon: its requests are dropped on the way or go unanswered. One
// wait for the socket lasts 5 s and is then simply made again.
constexpr LinkLimits LINK_LIMITS{std::chrono::seconds(70), std::chrono::seconds(10), std::chrono::seconds(5)};

// Runs until reception fails; returns the exit status (-1 on both ways out),
// or EXIT_SETTINGS_REFUSED before anything is connected when a setting
// cannot be used. `myfile` is the settings file. The link keeps its limits
// on `clock`, the same clock on which a start light's pauses pass;
// `next_random` draws the light's random delay: the program's entry hands in
// std::rand, which nothing seeds.
int run_program(CInSim& link, std::istream& myfile, Clock& clock, const RandomSource& next_random);

// What the link is asked to connect to and identify with, from `settings`.
LinkRequest link_request(const Settings& settings);

// The banner on standard output, with the version from verPack, the
// simulator's version reply.
void print_banner(const IS_VER& verPack);
// The six greeting lines, all in one reused record.
void send_greeting(PacketSink& sink, const Settings& settings);
