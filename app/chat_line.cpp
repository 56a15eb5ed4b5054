#include "chat_line.h"

#include <cstring>
#include <initializer_list>

void write_chat_line(IS_MST& mst, const char* head, const char* value) {
    constexpr std::size_t room = MST_MSG_SIZE - 1;
    std::size_t n = 0;
    for (const char* part : {head, value}) {
        for (; *part != '\0' && n < room; ++part) mst.Msg[n++] = *part;
    }
    mst.Msg[n] = '\0';
}

IS_MST make_chat_record() {
    IS_MST mst;
    std::memset(&mst, 0, sizeof mst);
    mst.Size = sizeof(IS_MST);
    mst.Type = TYPE_MST;
    return mst;
}
