// What a script says a connection's screen must show at that moment:
//   expect chat NAME shows TEXT     a line of NAME's chat holds TEXT
//   expect chat NAME lacks TEXT     no line of NAME's chat holds TEXT
//   expect button NAME CLICKID shown|absent
// NAME is a player who has joined (or is present), or HOST_NAME. TEXT is the
// rest of the line, compared with each chat line as it reads on screen
// (colour codes gone, code pages read, in UTF-8): "shows" wants it inside
// one line. The chat of NAME is everybody's lines and those sent to NAME
// alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen_model.h"

struct ScreenExpectation {
    enum class What { ChatShows, ChatLacks, ButtonShown, ButtonAbsent };
    What what = What::ChatShows;
    std::string name;           // whose screen
    std::string text;           // ChatShows, ChatLacks
    std::uint8_t click_id = 0;  // ButtonShown, ButtonAbsent
    std::string written;        // as the script wrote it, after "expect "
};

// `kind` is "chat" or "button", `words` what follows it; nothing, and
// `error` set, when they do not read as above.
std::optional<ScreenExpectation> parse_screen_expectation(const std::string& kind, const std::string& words,
                                                          std::string& error);

// Nothing when connection `ucid`'s screen shows what is expected, else what
// it shows instead: "Mara's chat has no line with \"Welcome\"".
std::optional<std::string> screen_mismatch(const ScreenExpectation& expected, const ScreenModel& screen,
                                           std::uint8_t ucid);
