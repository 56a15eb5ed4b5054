// Tab at the stand-in's prompt: the first word completes to a command, the
// word after `say` to the name of a player who has joined, the word after
// `view` and `shifti` to such a name or "host" (COMMAND_WORDS says which).
#pragma once

#include <string>
#include <vector>

struct Completion {
    std::string insert;                // what goes in at the cursor
    std::vector<std::string> choices;  // every match when there are several
};

// What Tab adds to `before_cursor`, the line up to the cursor.
Completion complete_prompt(const std::string& before_cursor, const std::vector<std::string>& players);

// The words that start a command at the prompt, from COMMAND_WORDS.
extern const std::vector<std::string> PROMPT_COMMANDS;
