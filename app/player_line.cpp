#include "player_line.h"

#include <cstring>

IS_MTC make_player_line(std::uint8_t ucid, const char* text) {
    IS_MTC mtc;
    std::memset(&mtc, 0, sizeof mtc);
    mtc.Type = TYPE_MTC;
    mtc.UCID = ucid;
    // The record was zero-filled: the text's zero byte, and those up to the
    // next multiple of 4, are already there.
    std::size_t n = 0;
    while (text[n] != '\0' && n < MTC_TEXT_SIZE - 1) {
        mtc.Text[n] = text[n];
        ++n;
    }
    mtc.Size = static_cast<std::uint8_t>(MTC_HEADER_SIZE + (n + 1 + 3) / 4 * 4);
    return mtc;
}
