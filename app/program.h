// The program's spine: settings, link, banner, greeting, packet loop.
#pragma once

#include <istream>

#include "cinsim.h"
#include "settings.h"

constexpr const char* PROGRAM_NAME = "^3Tovek^7DEV";
constexpr char COMMAND_PREFIX = '!';
// Car information is asked for every second (ISF_MCI) and then passed over by the loop, as it always was.
constexpr std::uint16_t CAR_INFO_INTERVAL_MS = 1000;

// Runs until reception fails; returns the exit status (-1 on both ways out).
int run_program(CInSim& insim, std::istream& myfile);  // myfile: the settings file

// The banner on standard output, with the version from verPack, the
// simulator's version reply.
void print_banner(const IS_VER& verPack);
// The six greeting lines, all in one reused record.
void send_greeting(CInSim& insim, const Settings& settings);
