#include "screen_model.h"

namespace {

constexpr std::uint8_t TYPE_MST = 13;
constexpr std::uint8_t TYPE_BFN = 42;
constexpr std::uint8_t TYPE_BTN = 45;
constexpr std::uint8_t STYLE_LIGHT = 16;
constexpr std::uint8_t STYLE_DARK = 32;

}  // namespace

ButtonLook ShownButton::look() const {
    if (style & STYLE_DARK) return ButtonLook::Dark;
    if (style & STYLE_LIGHT) return ButtonLook::Light;
    return ButtonLook::TextOnly;
}

bool ScreenModel::apply(const Bytes& packet) {
    if (packet.size() < 2) return false;
    switch (packet[1]) {
    case TYPE_BTN: return apply_button(packet);
    case TYPE_BFN: return apply_deletion(packet);
    case TYPE_MST: return apply_message(packet);
    default: return false;
    }
}

//  0 Size  1 Type  2 ReqI  3 UCID  4 ClickID  5 Inst  6 BStyle  7 TypeIn
//  8 L     9 T    10 W    11 H    12 Text ... to Size
bool ScreenModel::apply_button(const Bytes& packet) {
    if (packet.size() < 12) return false;
    ShownButton button;
    button.click_id = packet[4];
    button.style = packet[6];
    button.left = packet[8];
    button.top = packet[9];
    button.width = packet[10];
    button.height = packet[11];
    button.text = text_in(packet, 12, packet.size());
    buttons_[button.click_id] = button;
    return true;
}

//  0 Size  1 Type  2 ReqI  3 SubT  4 UCID  5 ClickID  6-7 unused
bool ScreenModel::apply_deletion(const Bytes& packet) {
    if (packet.size() < 6 || packet[3] != 0) return false;
    return buttons_.erase(packet[5]) > 0;
}

//  0 Size  1 Type  2 ReqI  3 Zero  4 Msg[64]
bool ScreenModel::apply_message(const Bytes& packet) {
    static const std::string host_message = "/msg ";
    std::string line = text_in(packet, 4, 68);
    if (line.compare(0, host_message.size(), host_message) != 0) return false;
    add_chat(line.substr(host_message.size()));
    return true;
}

void ScreenModel::add_chat(const std::string& line) {
    chat_.push_back({line});
    while (chat_.size() > CHAT_KEPT) chat_.pop_front();
}

std::vector<const ShownButton*> ScreenModel::drawing_order() const {
    std::vector<const ShownButton*> order;
    for (const auto& entry : buttons_) order.push_back(&entry.second);
    return order;
}
