// What the players would see: each connection's own screen, with every
// button the add-on sent to it by its ClickID, and the chat lines and the
// track's start lights, which everybody sees. Fed with the packets the
// add-on sends.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "sim_peer.h"
#include "track_light_board.h"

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

// The simulator keeps buttons per connection: a button sent to UCID U shows
// on U's screen alone, one sent to UCID 255 on every screen, the host's
// (UCID 0) included, and a deletion reaches the same screens.
class ScreenModel {
public:
    static constexpr std::size_t CHAT_KEPT = 100;
    static constexpr std::uint8_t HOST = 0;        // the host's own screen, there from the start
    static constexpr std::uint8_t EVERYONE = 255;  // a UCID that reaches every screen

    ScreenModel();

    // A new connection's screen, empty; one already there stays as it is.
    void add_screen(std::uint8_t ucid);
    // Every player's screen goes, the host's stays (the players of a link
    // that ended are gone).
    void drop_player_screens();

    // Applies one packet from the add-on. True when a screen changed.
    // IS_BTN shows or replaces the button of its ClickID on its UCID's
    // screen, IS_BFN with SubT 0 deletes one there, IS_MST "/msg TEXT" puts
    // TEXT into the chat, IS_OCO controls or gives back the track's lights.
    // A button for a connection without a screen shows nowhere.
    bool apply(const Bytes& packet);
    // Shift+I: every button leaves `ucid`'s screen. How many there were.
    std::size_t clear(std::uint8_t ucid);
    // A line typed by a player (the simulator shows it to everybody).
    void add_chat(const std::string& line);

    // The buttons on `ucid`'s screen, by ClickID; none for a connection
    // without a screen.
    const std::map<std::uint8_t, ShownButton>& buttons(std::uint8_t ucid) const;
    // `ucid`'s buttons bottom first: a higher ClickID lies on top of a lower
    // one, so a frame drawn under its lamps stays under them when it is sent
    // again.
    std::vector<const ShownButton*> drawing_order(std::uint8_t ucid) const;
    const std::deque<ChatLine>& chat() const { return chat_; }
    const TrackLightBoard& lights() const { return lights_; }
    // The link that controlled the lights is gone: the simulator has them
    // all again. True when any was controlled.
    bool release_lights() { return lights_.release_all(); }

private:
    using Buttons = std::map<std::uint8_t, ShownButton>;

    bool apply_button(const Bytes& packet);
    bool apply_deletion(const Bytes& packet);
    bool apply_message(const Bytes& packet);
    // The screens a UCID reaches: its own, or every one for 255.
    std::vector<Buttons*> screens_of(std::uint8_t ucid);

    std::map<std::uint8_t, Buttons> screens_;
    std::deque<ChatLine> chat_;
    TrackLightBoard lights_;
};
