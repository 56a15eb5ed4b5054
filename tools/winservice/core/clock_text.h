// The local times the state file holds, "YYYY-MM-DD hh:mm:ss", as numbers
// of seconds, so that `status` can say how long a server has been failing
// and when it starts next. Plain C++: no time zone is looked at, the texts
// are all the same wall clock's.
#pragma once

#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00:00 of the same clock; false for anything
// that is not such a time.
bool seconds_of(const std::string& text, std::int64_t& seconds);
// The text of `seconds` as seconds_of reads it.
std::string clock_text_of(std::int64_t seconds);
// "45 s", "3 min 20 s", "2 h 5 min", "3 d 4 h": a span short enough to read.
std::string span_text(std::int64_t seconds);
