// What the players would see: each connection's own screen, with every
// button the add-on sent to it by its ClickID, the chat lines (everybody's,
// and those sent to one connection alone) and the track's start lights,
// which everybody sees. Fed with the packets the add-on sends.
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

// One line in the chat: a player's, the host's ("/msg" lines of the
// add-on), or a message the add-on sent to one connection (IS_MTC).
struct ChatLine {
    std::string text;  // 8-bit text with colour codes, as the simulator shows it
    std::uint8_t to;   // the connection whose chat shows it, or EVERYONE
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
    // One player's screen goes (the connection left); the host's stays.
    void drop_screen(std::uint8_t ucid);

    // Applies one packet from the add-on. True when a screen changed.
    // IS_BTN shows or replaces the button of its ClickID on its UCID's
    // screen, IS_BFN with SubT 0 deletes one there, IS_MST "/msg TEXT" puts
    // TEXT into the chat, IS_MTC puts its Text into its UCID's chat alone
    // (255: everybody's), IS_OCO controls or gives back the track's lights.
    // A button or a message for a connection without a screen shows
    // nowhere, and so does a message to a player (PLID): messages are routed by
    // connection alone.
    bool apply(const Bytes& packet);
    // Shift+I: every button leaves `ucid`'s screen. How many there were.
    std::size_t clear(std::uint8_t ucid);
    // A line in the chat of `to` (a player's line: everybody's).
    void add_chat(const std::string& line, std::uint8_t to = EVERYONE);

    // The buttons on `ucid`'s screen, by ClickID; none for a connection
    // without a screen.
    const std::map<std::uint8_t, ShownButton>& buttons(std::uint8_t ucid) const;
    // `ucid`'s buttons bottom first: a higher ClickID lies on top of a lower
    // one, so a frame drawn under its lamps stays under them when it is sent
    // again.
    std::vector<const ShownButton*> drawing_order(std::uint8_t ucid) const;
    // Every chat line kept, whoever sees it, oldest first.
    const std::deque<ChatLine>& chat() const { return chat_; }
    // The lines `ucid`'s chat shows, oldest first.
    std::vector<const ChatLine*> chat_of(std::uint8_t ucid) const;
    const TrackLightBoard& lights() const { return lights_; }
    // The link that controlled the lights is gone: the simulator has them
    // all again. True when any was controlled.
    bool release_lights() { return lights_.release_all(); }

private:
    using Buttons = std::map<std::uint8_t, ShownButton>;

    bool apply_button(const Bytes& packet);
    bool apply_deletion(const Bytes& packet);
    bool apply_message(const Bytes& packet);
    bool apply_message_to_connection(const Bytes& packet);
    // The screens a UCID reaches: its own, or every one for 255.
    std::vector<Buttons*> screens_of(std::uint8_t ucid);

    std::map<std::uint8_t, Buttons> screens_;
    std::deque<ChatLine> chat_;
    TrackLightBoard lights_;
};
