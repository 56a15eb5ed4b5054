// The floor under every reaction time: a plain echo over loopback TCP, in a
// separate process like the add-ons, timed with the same reader.
#pragma once

#include <string>
#include <vector>

// Round trips, in microseconds, of `count` chat-line-sized messages sent one
// at a time; empty when the echo could not be set up.
std::vector<double> echo_round_trips(std::size_t count, std::string& error);
