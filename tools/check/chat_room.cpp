/*
 * Gathers the lines that carry a setting from three tables, once, on first use, and subtracts a
 * line's fixed head from the message field to find the room left.
 */
#include "chat_room.h"

#include <cstring>

#include "packets.h"

const std::vector<ChatLine>& chat_lines_with_a_setting() {
    static const std::vector<ChatLine> lines = [] {
        std::vector<ChatLine> found;
        for (const ChatLine& line : GREETING_LINES)
            if (line.setting != nullptr) found.push_back(line);
        for (const ChatLine* line : REPLY_LINES) found.push_back(*line);
        for (const ChatLine& line : WELCOME_LINES)
            if (line.setting != nullptr) found.push_back(line);
        return found;
    }();
    return lines;
}

std::size_t chat_room(const ChatLine& line) {
    constexpr std::size_t line_room = MST_MSG_SIZE - 1;  // the last byte is the zero
    // A head of 13 characters leaves 63 - 13 = 50. The head must not exceed 63, as the result is
    // unsigned.
    return line_room - std::strlen(line.head);
}
