// The stand-in's run: the socket, the clock, the script or the prompt, the
// live view, pictures, and the add-on itself when asked to start it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stand_in.h"

struct HostConfig {
    std::uint16_t port = 29999;
    StandInOptions stand_in;
    std::string script_path;                              // empty: commands come from standard input
    std::vector<std::pair<Millis, std::string>> snapshots;  // ms after the connection, file
    bool view = false;                                    // the live terminal view
    std::string run_path;                                 // the add-on to start, or empty
    std::string settings_path;                            // its settings file (with run_path)
    Millis connect_limit = 0;                             // 0: wait for the add-on for ever
};

// Runs until the script ends, "quit", end of input or a signal. The result
// is the process's exit status: with a script 0 only when the add-on stayed
// connected, answered every keep-alive, drew no warning and met every
// expect, else 1; 2 when the stand-in itself could not start.
int run_host(const HostConfig& config);
