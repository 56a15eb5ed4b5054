// Where a setting is inserted into a chat line, and how much of it fits.
//
// A chat line goes out in the Msg field of IS_MST: 63 characters and a zero
// byte. The text in front of the setting uses part of that, so each use
// leaves its own room; a longer setting loses its end without a word.
#pragma once

#include <cstddef>

#include "settings.h"

struct ChatUse {
    const char* where;           // how an operator knows the line
    const char* head;            // the line's own text in front of the setting
    SettingText Settings::*field;
};

// Every chat line of the add-on that carries a setting, with the same text
// in front of it that the add-on sends.
extern const ChatUse CHAT_USES[8];

// Characters of a setting that the line keeps.
std::size_t chat_room(const ChatUse& use);
