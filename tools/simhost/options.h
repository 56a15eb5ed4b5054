// The stand-in's command line.
#pragma once

#include <string>
#include <vector>

#include "host_loop.h"

// Digits only, at most `max`; false for anything else (signs and blanks included).
bool whole_number(const std::string& text, long long max, long long& value);

struct ParsedOptions {
    HostConfig config;
    bool help = false;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parse_options(const std::vector<std::string>& args, bool stdout_is_terminal);

extern const char* const USAGE;
