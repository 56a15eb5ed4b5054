// The screen as a picture: the 200 x 200 button area in its own units, every
// shown button as a rectangle at its position with its text in its colours,
// and the last chat lines under it.
#pragma once

#include <string>

#include "screen_model.h"

// The whole SVG document. `caption` goes under the chat (time, status).
std::string svg_picture(const ScreenModel& screen, const std::string& caption);

// Writes the picture to `path` as SVG, and a PNG of it beside it (same name,
// ".png") when rsvg-convert is installed. When `path` itself ends in ".png"
// the SVG goes beside it. Gives what was written for the log; a text starting
// "cannot" when not even the SVG could be written.
std::string write_picture(const ScreenModel& screen, const std::string& caption, const std::string& path);
