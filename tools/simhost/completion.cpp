/*
 * Works out what Tab adds to a prompt line, going by the text before the cursor alone.
 * complete_prompt splits that text into words, settles whether the cursor is on the first or the
 * second one, and picks the candidates: command words, players, or players and HOST_NAME.
 * complete_from then keeps those that begin with what was typed. A single match is finished with a
 * space, several give their shared part and the list, and an empty Completion means that nothing
 * fits.
 */
#include "completion.h"

#include <algorithm>

#include "commands.h"

namespace {

// The table's words but those for scripts only, in alphabetical order.
std::vector<std::string> prompt_commands() {
    std::vector<std::string> words;
    for (const CommandWord& command : COMMAND_WORDS)
        if (!command.scripts_only) words.push_back(command.word);
    std::sort(words.begin(), words.end());
    return words;
}

// A run of spaces separates like a single one, and spaces at either end make no word: "say  An"
// gives "say" and "An".
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

Completion complete_from(const std::string& typed, const std::vector<std::string>& candidates) {
    Completion completion;
    for (const auto& candidate : candidates)
        if (candidate.compare(0, typed.size(), typed) == 0) completion.choices.push_back(candidate);
    if (completion.choices.empty()) return completion;
    std::sort(completion.choices.begin(), completion.choices.end());
    // unique drops equal neighbours only, hence the sort before it. A name held by two players
    // would otherwise count as two matches and miss its closing space.
    completion.choices.erase(std::unique(completion.choices.begin(), completion.choices.end()),
                             completion.choices.end());
    if (completion.choices.size() == 1) {
        completion.insert = completion.choices.front().substr(typed.size()) + " ";
        completion.choices.clear();
        return completion;
    }
    // As far as all the matches agree.
    const std::string& first = completion.choices.front();
    // In sorted order the first and last match differ earliest, so what these two share, all
    // share: "an" typed, with "anna" and "annika" to choose from, inserts "n".
    const std::string& last = completion.choices.back();
    std::size_t common = typed.size();
    while (common < first.size() && common < last.size() && first[common] == last[common]) ++common;
    completion.insert = first.substr(typed.size(), common - typed.size());
    return completion;
}

}  // namespace

const std::vector<std::string> PROMPT_COMMANDS = prompt_commands();

Completion complete_prompt(const std::string& before_cursor, const std::vector<std::string>& players) {
    const bool new_word = before_cursor.empty() || before_cursor.back() == ' ';
    std::vector<std::string> words = words_of(before_cursor);
    const std::string typed = new_word ? "" : words.back();
    const std::size_t position = new_word ? words.size() : words.size() - 1;
    if (position == 0) return complete_from(typed, PROMPT_COMMANDS);
    // Only the name right after the word: after `say` the rest is chat text.
    if (position != 1) return {};
    for (const CommandWord& command : COMMAND_WORDS) {
        if (command.scripts_only || words[0] != command.word) continue;
        if (command.names == NamesOffered::Players) return complete_from(typed, players);
        if (command.names == NamesOffered::PlayersAndHost) {
            std::vector<std::string> names = players;
            names.push_back(HOST_NAME);
            return complete_from(typed, names);
        }
    }
    return {};
}
