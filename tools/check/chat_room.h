// Where a setting is inserted into a chat line, and how much of it fits.
//
// A chat line goes out in the Msg field of IS_MST: 63 characters and a zero
// byte. The text in front of the setting uses part of that, so each line
// leaves its own room; a longer setting loses its end without a word.
#pragma once

#include <cstddef>
#include <vector>

#include "chat_texts.h"

// Every chat line of the add-on that carries a setting, taken from the
// add-on's own tables: the greeting's, the replies', the welcome lines'.
const std::vector<ChatLine>& chat_lines_with_a_setting();

// Characters of a setting that the line keeps.
std::size_t chat_room(const ChatLine& line);
