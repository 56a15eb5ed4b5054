/*
 * Keeps what each connection would see, built up from the packets passed to apply(), which picks a
 * handler by the type byte. Buttons live in one map per connection, while chat is a single list
 * whose lines carry their recipient and are filtered on reading. A connection needs its screen
 * added before buttons or messages addressed to it alone take effect; until then they are ignored
 * and apply() returns false.
 */
#include "screen_model.h"

namespace {

constexpr std::uint8_t TYPE_MST = 13;
constexpr std::uint8_t TYPE_MTC = 14;
constexpr std::uint8_t TYPE_BFN = 42;
constexpr std::uint8_t TYPE_BTN = 45;
constexpr std::uint8_t STYLE_LIGHT = 16;
constexpr std::uint8_t STYLE_DARK = 32;

}  // namespace

// The dark bit wins when both are set: style 48 holds 32 and 16 and reads as Dark.
ButtonLook ShownButton::look() const {
    if (style & STYLE_DARK) return ButtonLook::Dark;
    if (style & STYLE_LIGHT) return ButtonLook::Light;
    return ButtonLook::TextOnly;
}

ScreenModel::ScreenModel() { screens_[HOST]; }

// Adding a connection that already has a screen keeps its buttons, as the lookup only inserts when
// the entry is missing.
void ScreenModel::add_screen(std::uint8_t ucid) {
    // 255 names every connection; no connection has it.
    if (ucid != EVERYONE) screens_[ucid];
}

void ScreenModel::drop_player_screens() {
    // The host's buttons are copied out first because clear() empties the whole map. Chat stays as
    // it is.
    const Buttons host = screens_[HOST];
    screens_.clear();
    screens_[HOST] = host;
}

void ScreenModel::drop_screen(std::uint8_t ucid) {
    if (ucid != HOST) screens_.erase(ucid);
}

// The pointers lead into the map's own entries, so use them before any screen is dropped. An
// unknown connection gives an empty list.
std::vector<ScreenModel::Buttons*> ScreenModel::screens_of(std::uint8_t ucid) {
    std::vector<Buttons*> reached;
    if (ucid == EVERYONE) {
        for (auto& screen : screens_) reached.push_back(&screen.second);
    } else if (auto it = screens_.find(ucid); it != screens_.end()) {
        reached.push_back(&it->second);
    }
    return reached;
}

bool ScreenModel::apply(const Bytes& packet) {
    if (packet.size() < 2) return false;
    switch (packet[1]) {
    case TYPE_BTN: return apply_button(packet);
    case TYPE_BFN: return apply_deletion(packet);
    case TYPE_MST: return apply_message(packet);
    case TYPE_MTC: return apply_message_to_connection(packet);
    case oco::TYPE: return lights_.apply(packet);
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
    const std::vector<Buttons*> reached = screens_of(packet[3]);
    // A button with the same ClickID is replaced whole, its text included.
    for (Buttons* screen : reached) (*screen)[button.click_id] = button;
    return !reached.empty();
}

//  0 Size  1 Type  2 ReqI  3 SubT  4 UCID  5 ClickID  6-7 unused
bool ScreenModel::apply_deletion(const Bytes& packet) {
    if (packet.size() < 6 || packet[3] != 0) return false;
    bool changed = false;
    // The erase stands left of the || so that it runs on every screen; the other way round, the
    // first hit would skip the rest.
    for (Buttons* screen : screens_of(packet[4])) changed = screen->erase(packet[5]) > 0 || changed;
    return changed;
}

//  0 Size  1 Type  2 ReqI  3 Zero  4 Msg[64]
bool ScreenModel::apply_message(const Bytes& packet) {
    static const std::string host_message = "/msg ";
    std::string line = text_in(packet, 4, 68);
    // Only lines starting with the prefix become chat: "/msg Hello" adds "Hello", anything else
    // changes nothing.
    if (line.compare(0, host_message.size(), host_message) != 0) return false;
    add_chat(line.substr(host_message.size()));
    return true;
}

//  0 Size  1 Type 14  2 ReqI  3 Sound  4 UCID  5 PLID  6-7 spare  8 Text ... to Size
bool ScreenModel::apply_message_to_connection(const Bytes& packet) {
    if (packet.size() < 8 || packet[5] != 0) return false;
    const std::uint8_t ucid = packet[4];
    if (ucid != EVERYONE && screens_.count(ucid) == 0) return false;
    add_chat(text_in(packet, 8, packet.size()), ucid);
    return true;
}

// Empties the screen but keeps its entry, so later buttons still reach it.
std::size_t ScreenModel::clear(std::uint8_t ucid) {
    auto it = screens_.find(ucid);
    if (it == screens_.end()) return 0;
    const std::size_t count = it->second.size();
    it->second.clear();
    return count;
}

void ScreenModel::add_chat(const std::string& line, std::uint8_t to) {
    chat_.push_back({line, to});
    while (chat_.size() > CHAT_KEPT) chat_.pop_front();
}

std::vector<const ChatLine*> ScreenModel::chat_of(std::uint8_t ucid) const {
    std::vector<const ChatLine*> lines;
    for (const ChatLine& line : chat_)
        if (line.to == EVERYONE || line.to == ucid) lines.push_back(&line);
    return lines;
}

const std::map<std::uint8_t, ShownButton>& ScreenModel::buttons(std::uint8_t ucid) const {
    // Stands in for a missing screen, so that the returned reference outlives the call.
    static const Buttons none;
    auto it = screens_.find(ucid);
    return it != screens_.end() ? it->second : none;
}

// Follows the map's order, ascending by ClickID: buttons sent as 7, 2, 30 come out as 2, 7, 30.
std::vector<const ShownButton*> ScreenModel::drawing_order(std::uint8_t ucid) const {
    std::vector<const ShownButton*> order;
    for (const auto& entry : buttons(ucid)) order.push_back(&entry.second);
    return order;
}
