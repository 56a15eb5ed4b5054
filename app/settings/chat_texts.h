// The add-on's chat lines, in one place: the greeting, the command replies and
// the welcome lines read them from here, and so does vistrelle-check for the
// room that each line leaves its setting.
#pragma once

#include "settings.h"

// Lines that both the start greeting and the welcome lines send.
constexpr const char* SEPARATOR_LINE = "/msg ^3>>^7-----------------------------------------^3<<";
constexpr const char* COMMANDS_LINE = "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0";

// One chat line: its own text, and the setting that follows it, if any.
struct ChatLine {
    const char* where;               // how an operator knows the line, as vistrelle-check names it
    const char* head;                // the line's own text, in front of the setting
    SettingText Settings::*setting;  // null when the head stands alone
};

// The six lines sent once connected. Line 4 has "^7" before the setting where
// welcome line 4 has "^3".
inline constexpr ChatLine GREETING_LINES[] = {
    {"greeting line 1", SEPARATOR_LINE, nullptr},
    {"greeting line 2", "/msg ^1>> ^7Vistrelle by ^3Orvandel Tovek ^7 is activated", nullptr},
    {"greeting line 3", COMMANDS_LINE, nullptr},
    {"greeting line 4", "/msg ^1>> ^7Our facebook is: ^7", &Settings::facebook_text},
    {"greeting line 5", "/msg ^1>> ^7Web page: ^3", &Settings::web_text},
    {"greeting line 6", SEPARATOR_LINE, nullptr},
};

// The replies to "!fb", "!web" and "!luz".
inline constexpr ChatLine FACEBOOK_REPLY{"the !fb line", "/msg ^3>> ^7Our facebook is: ^7", &Settings::facebook_text};
inline constexpr ChatLine WEB_REPLY{"the !web line", "/msg ^3>> ^7Web page: ^7", &Settings::web_text};
inline constexpr ChatLine LIGHT_REPLY{"the !luz line", "/msg ", &Settings::light_message};
inline constexpr const ChatLine* REPLY_LINES[] = {&FACEBOOK_REPLY, &WEB_REPLY, &LIGHT_REPLY};

// What a player who is no admin is told, alone, when "!luz" is kept for the
// server's admins (`light_from = admins`). No "/msg": it goes out as a line
// to that player only (IS_MTC), which shows its text as it stands.
constexpr const char* ADMINS_ONLY_LIGHT_LINE = "^1Only the server's admins can start the light.";

// The six lines that greet a player who joins.
inline constexpr ChatLine WELCOME_LINES[] = {
    {"welcome line 1", SEPARATOR_LINE, nullptr},
    {"welcome line 2", "/msg ^1>> ^7Welcome to ^3", &Settings::server_name},
    {"welcome line 3", COMMANDS_LINE, nullptr},
    {"welcome line 4", "/msg ^1>> ^7Our facebook is: ^3", &Settings::facebook_text},
    {"welcome line 5", "/msg ^1>> ^7", &Settings::welcome_extra_text},
    {"welcome line 6", SEPARATOR_LINE, nullptr},
};
