/*
 * Builds IS_MST records in layers: a cleared record first, then its text, so a caller may keep one
 * record and rewrite only Msg.
 */
#include "chat_line.h"

#include <cstring>

void write_chat_text(IS_MST& mst, std::initializer_list<const char*> parts) {
    // One byte stays free for the zero: after a 10-character head, 53 characters of the setting
    // still fit.
    constexpr std::size_t room = MST_MSG_SIZE - 1;
    std::size_t n = 0;
    for (const char* part : parts) {
        for (; *part != '\0' && n < room; ++part) mst.Msg[n++] = *part;
    }
    mst.Msg[n] = '\0';
}

void rewrite_chat_line(IS_MST& mst, const ChatLine& line, const Settings& settings) {
    write_chat_text(mst, {line.head, line.setting != nullptr ? settings.*line.setting : ""});
}

IS_MST make_chat_record() {
    IS_MST mst;
    std::memset(&mst, 0, sizeof mst);
    mst.Size = sizeof(IS_MST);
    mst.Type = TYPE_MST;
    return mst;
}

IS_MST make_chat_line(const ChatLine& line, const Settings& settings) {
    IS_MST mst = make_chat_record();
    rewrite_chat_line(mst, line, settings);
    return mst;
}
