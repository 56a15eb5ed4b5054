#include "welcome_panel.h"

#include <cstring>

#include "button_record.h"
#include "chat_line.h"

namespace {

// Where the player name starts in an IS_NCN; only its first byte is read.
constexpr std::size_t NCN_PNAME_OFFSET = offsetof(IS_NCN, PName);

// One panel button: its place and style, and a fixed text optionally followed
// by a setting.
struct PanelButton {
    ButtonPlace place;
    const char* text;
    SettingText Settings::*setting;  // null when the text stands alone
};

// Three blocks along the top edge of the screen: the left one (57..68), the
// centre one with the server name (68..133) and the right one (133..144), each
// a light frame with two dark buttons one unit inside it. Sent in this order,
// each in its own record Btn50 .. Btn61. Each frame is two identical buttons
// (51/52, 55/56, 50/58) and each inside two on one rectangle: so the panel
// has always been drawn, and players know it so.
constexpr PanelButton PANEL[] = {
    {{50, ISB_LIGHT, 133, 0, 11, 7}, "^1 ", nullptr},                // Btn50
    {{51, ISB_LIGHT, 68, 0, 65, 15}, "", nullptr},                   // Btn51
    {{52, ISB_LIGHT, 68, 0, 65, 15}, "", nullptr},                   // Btn52
    {{53, ISB_DARK, 69, 1, 63, 13}, "", nullptr},                    // Btn53
    {{54, ISB_DARK, 69, 1, 63, 13}, "^7", &Settings::server_name},   // Btn54
    {{55, ISB_LIGHT, 57, 0, 11, 7}, "^1 ", nullptr},                 // Btn55
    {{56, ISB_LIGHT, 57, 0, 11, 7}, "^1 ", nullptr},                 // Btn56
    {{57, ISB_DARK, 58, 1, 9, 5}, "^7 ", nullptr},                   // Btn57
    {{58, ISB_LIGHT, 133, 0, 11, 7}, "^1 ", nullptr},                // Btn58
    {{59, ISB_DARK, 58, 1, 9, 5}, "^7", &Settings::panel_text_a},    // Btn59
    {{60, ISB_DARK, 134, 1, 9, 5}, "^1 ", nullptr},                  // Btn60
    {{61, ISB_DARK, 134, 1, 9, 5}, "^7", &Settings::panel_text_b},   // Btn61
};

bool has_player_name(PacketView ncn) {
    // Bytes past the packet's Size are the next packet's, or left over.
    return ncn.bytes != nullptr && ncn.size > NCN_PNAME_OFFSET && ncn.bytes[NCN_PNAME_OFFSET] != 0;
}

// The twelve panel buttons, for connection `ucid`.
void send_panel_buttons(const Settings& settings, PacketSink& sink, std::uint8_t ucid) {
    for (const PanelButton& row : PANEL) {
        const IS_BTN btn =
            make_button_record(row.place, row.text, row.setting != nullptr ? settings.*row.setting : "", ucid);
        sink.write_packet(&btn);
    }
}

}  // namespace

void send_welcome_panel(PacketView packet, const Settings& settings, PacketSink& sink) {
    if (!has_player_name(packet)) return;

    send_panel_buttons(settings, sink, UCID_ALL);

    // One record for all six lines; bytes after a line's zero may still hold
    // the tail of a longer line before it, which the simulator never reads.
    // mst_2: the welcome lines' one record.
    IS_MST mst_2 = make_chat_record();
    for (const ChatLine& line : WELCOME_LINES) {
        rewrite_chat_line(mst_2, line, settings);
        sink.write_packet(&mst_2);
    }
}

void answer_button_request(PacketView packet, const Settings& settings, PacketSink& sink) {
    if (packet.type() != TYPE_BFN || packet.size <= offsetof(IS_BFN, UCID)) return;
    if (packet.bytes[offsetof(IS_BFN, SubT)] != BFN_REQUEST) return;
    send_panel_buttons(settings, sink, packet.bytes[offsetof(IS_BFN, UCID)]);
}
