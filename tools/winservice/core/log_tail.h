// The last lines of a log, for `log NAME [N]`.
#pragma once

#include <string>

// The last `count` lines of `text` (lines end with LF, a CR before it is
// kept), each with its line end; an unfinished last line counts as a line.
std::string last_lines(const std::string& text, unsigned count);
