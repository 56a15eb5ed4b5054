// The copy of an operator's settings file that the stand-in gives the add-on:
// every line as it was, but the host line (2) and the port line (5) pointing
// at the stand-in.
#pragma once

#include <cstdint>
#include <string>

// Lines keep their own ends (LF or CR LF); a file shorter than 5 lines is
// lengthened with empty lines so that host and port stand where they belong.
std::string pointed_at_stand_in(const std::string& settings, std::uint16_t port);
