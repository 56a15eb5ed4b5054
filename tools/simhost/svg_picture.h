// The screen as a picture: the 200 x 200 button area in its own units, every
// shown button as a rectangle at its position with its text in its colours,
// and the last chat lines under it.
#pragma once

#include <string>

#include "screen_model.h"

// The whole SVG document. `caption` goes under the chat (time, status).
std::string svg_picture(const ScreenModel& screen, const std::string& caption);

// Writes the picture to `path`. When `path` ends in ".png" the SVG goes next
// to it (same name, ".svg") and is converted with rsvg-convert if that is
// installed. Gives an error text, or empty when all went well.
std::string write_picture(const ScreenModel& screen, const std::string& caption, const std::string& path);
