// One connection's screen as a picture: the 200 x 200 button area in its own
// units, every button shown there as a rectangle at its position with its
// text in its colours, and under it the track's start lights (a row as the
// terminal view shows it) and the last chat lines.
#pragma once

#include <cstdint>
#include <string>

#include "screen_model.h"

// The whole SVG document of `ucid`'s screen. `caption` goes under the chat
// (whose screen, time).
std::string svg_picture(const ScreenModel& screen, std::uint8_t ucid, const std::string& caption);

// Writes the picture to `path` as SVG, and a PNG of it beside it (same name,
// ".png") when rsvg-convert is installed. When `path` itself ends in ".png"
// the SVG goes beside it. Gives what was written for the log; a text starting
// "cannot" when not even the SVG could be written.
std::string write_picture(const ScreenModel& screen, std::uint8_t ucid, const std::string& caption,
                          const std::string& path);
