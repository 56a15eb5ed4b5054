/*
 * Builds the records that show and delete buttons; each is zeroed, filled and returned by value
 * for the caller to write to a sink.
 */
#include "button_record.h"

#include <cstring>
#include <initializer_list>

IS_BTN make_button_record(const ButtonPlace& place, const char* text, const char* more, std::uint8_t ucid) {
    IS_BTN btn;
    std::memset(&btn, 0, sizeof btn);
    btn.Type = TYPE_BTN;
    btn.ReqI = BUTTON_REQI;
    btn.UCID = ucid;
    btn.ClickID = place.click_id;
    btn.BStyle = place.style;
    btn.L = place.left;
    btn.T = place.top;
    btn.W = place.width;
    btn.H = place.height;
    // The record was zero-filled, so the text needs no terminator of its own.
    std::size_t at = 0;
    // Both parts share one index, so the second gets only the room the first left; a full field
    // holds no zero byte.
    for (const char* part : {text, more}) {
        while (*part != '\0' && at < BTN_TEXT_SIZE) btn.Text[at++] = *part++;
    }
    // Worked out from the copied text, so it must follow the loop.
    btn.Size = button_size(btn.Text);
    return btn;
}

IS_BFN make_deletion_record(std::uint8_t click_id) {
    IS_BFN bfn;
    std::memset(&bfn, 0, sizeof bfn);
    bfn.Size = sizeof bfn;
    bfn.Type = TYPE_BFN;
    bfn.ReqI = BUTTON_REQI;
    bfn.SubT = BFN_DEL_BTN;
    bfn.UCID = UCID_ALL;
    bfn.ClickID = click_id;
    return bfn;
}
