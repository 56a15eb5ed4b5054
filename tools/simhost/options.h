// The stand-in's command line.
#pragma once

#include <string>
#include <vector>

#include "host_loop.h"

struct ParsedOptions {
    HostConfig config;
    bool help = false;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parse_options(const std::vector<std::string>& args, bool stdout_is_terminal);

// --help's text: the options, then every command with its one line of help.
extern const std::string USAGE;
