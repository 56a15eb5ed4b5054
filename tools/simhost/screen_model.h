// What the players would see: every button that is shown, by its ClickID,
// and the chat lines. Fed with the packets the add-on sends.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim_peer.h"

enum class ButtonLook { TextOnly, Light, Dark };

struct ShownButton {
    std::uint8_t click_id = 0;
    std::uint8_t style = 0;  // BStyle as sent
    std::uint8_t left = 0, top = 0, width = 0, height = 0;
    std::string text;        // the 8-bit text up to its zero byte

    ButtonLook look() const;
};

// Who said a chat line: the host ("/msg" lines of the add-on) or a player.
struct ChatLine {
    std::string text;  // 8-bit text with colour codes, as the simulator shows it
};

class ScreenModel {
public:
    static constexpr std::size_t CHAT_KEPT = 100;

    // Applies one packet from the add-on. True when the screen changed.
    // IS_BTN shows or replaces the button of its ClickID, IS_BFN with
    // SubT 0 deletes one, IS_MST "/msg TEXT" puts TEXT into the chat.
    bool apply(const Bytes& packet);
    // A line typed by a player (the simulator shows it to everybody).
    void add_chat(const std::string& line);

    const std::map<std::uint8_t, ShownButton>& buttons() const { return buttons_; }
    // Buttons bottom first: a higher ClickID lies on top of a lower one, so
    // a frame drawn under its lamps stays under them when it is sent again.
    std::vector<const ShownButton*> drawing_order() const;
    const std::deque<ChatLine>& chat() const { return chat_; }

private:
    bool apply_button(const Bytes& packet);
    bool apply_deletion(const Bytes& packet);
    bool apply_message(const Bytes& packet);

    std::map<std::uint8_t, ShownButton> buttons_;
    std::deque<ChatLine> chat_;
};
