#include "chat_room.h"

#include <cstring>

#include "packets.h"

const ChatUse CHAT_USES[8] = {
    {"greeting line 4", "/msg ^1>> ^7Our facebook is: ^7", &Settings::facebook_text},
    {"greeting line 5", "/msg ^1>> ^7Web page: ^3", &Settings::web_text},
    {"the !fb line", "/msg ^3>> ^7Our facebook is: ^7", &Settings::facebook_text},
    {"the !web line", "/msg ^3>> ^7Web page: ^7", &Settings::web_text},
    {"the !luz line", "/msg ", &Settings::light_message},
    {"welcome line 2", "/msg ^1>> ^7Welcome to ^3", &Settings::server_name},
    {"welcome line 4", "/msg ^1>> ^7Our facebook is: ^3", &Settings::facebook_text},
    {"welcome line 5", "/msg ^1>> ^7", &Settings::welcome_extra_text},
};

std::size_t chat_room(const ChatUse& use) {
    constexpr std::size_t line_room = MST_MSG_SIZE - 1;  // the last byte is the zero
    return line_room - std::strlen(use.head);
}
