// A count typed in a command or an option (a port, milliseconds, seconds),
// shared by the command parser and the command line.
#pragma once

#include <string>

// Digits only, at most `max`; false for anything else (signs and blanks included).
bool whole_number(const std::string& text, long long max, long long& value);
