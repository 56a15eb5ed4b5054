// The live view in a terminal, drawn with ANSI escapes: the 200 x 200 button
// area scaled to the terminal, the chat under it, the track's start lights,
// a status line, and the prompt on the last row.
#pragma once

#include <string>

#include "stand_in.h"

struct TerminalSize {
    int columns = 80;
    int rows = 24;
};

// The size of the terminal on standard output, or 80 x 24.
TerminalSize terminal_size();

struct StatusLine {
    bool listening = true;  // still waiting for the add-on
    std::string mode;       // "script 12.3 s" or "interactive"
    std::string note;       // last command error and such
    bool editor = false;    // the line editor draws the prompt row itself
};

// One whole frame: cursor home, every row drawn and cleared to its end, the
// cursor left on the prompt row. Rows below the button area hold the chat,
// then the track's lights (see lights_row).
// For the line editor the prompt row is left empty with the cursor hidden
// at its start, to be drawn by the editor.
std::string render_frame(const StandIn& stand_in, const StatusLine& status, TerminalSize size);

// Leaves the terminal as it was found: default colours, cursor shown.
extern const char* const TERMINAL_RESET;
