#include "button_record.h"

#include <cstring>

IS_BTN make_button_record(const ButtonPlace& place) {
    IS_BTN btn;
    std::memset(&btn, 0, sizeof btn);
    btn.Type = TYPE_BTN;
    btn.ReqI = BUTTON_REQI;
    btn.UCID = UCID_ALL;
    btn.ClickID = place.click_id;
    btn.BStyle = place.style;
    btn.L = place.left;
    btn.T = place.top;
    btn.W = place.width;
    btn.H = place.height;
    return btn;
}

std::size_t append_button_text(IS_BTN& button, std::size_t at, const char* text) {
    while (*text != '\0' && at < BTN_TEXT_SIZE) button.Text[at++] = *text++;
    return at;
}
