// The program's spine: settings, link, banner, greeting, packet loop.
#pragma once

#include <chrono>
#include <istream>

#include "cinsim.h"
#include "packet_sink.h"
#include "settings.h"
#include "start_light.h"

constexpr const char* PROGRAM_NAME = "^3Tovek^7DEV";
constexpr char COMMAND_PREFIX = '!';
// Car information is asked for every second (ISF_MCI) and then passed over by the loop, as it always was.
constexpr std::uint16_t CAR_INFO_INTERVAL_MS = 1000;

// The link's limits in the shipped program. The simulator sends a keep-alive
// every 30 s and itself drops an InSim connection from which nothing has
// come for 70 s: on a live link a byte arrives at least every 30 s, and after
// 70 s of silence the link is gone. A connection not made within 10 s never
// will be soon: its requests are dropped on the way or go unanswered. One
// wait for the socket lasts 5 s and is then simply made again.
constexpr LinkLimits LINK_LIMITS{std::chrono::seconds(70), std::chrono::seconds(10), std::chrono::seconds(5)};

// Runs until reception fails; returns the exit status (-1 on both ways out),
// or EXIT_SETTINGS_REFUSED before anything is connected when a setting
// cannot be used.
// `myfile` is the settings file; the link keeps its own limits and clock,
// and a start light waits through `timing`.
int run_program(CInSim& insim, std::istream& myfile, const LightTiming& timing = real_light_timing());

// The banner on standard output, with the version from verPack, the
// simulator's version reply.
void print_banner(const IS_VER& verPack);
// The six greeting lines, all in one reused record.
void send_greeting(PacketSink& sink, const Settings& settings);
