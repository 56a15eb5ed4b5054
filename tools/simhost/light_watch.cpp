#include "light_watch.h"

#include <cstdint>
#include <string>

namespace {

constexpr std::uint8_t TYPE_BFN = 42;
constexpr std::uint8_t TYPE_BTN = 45;
constexpr std::uint8_t BFN_DEL_BTN = 0;
constexpr std::uint8_t LAST_LAMP = 10;
constexpr std::size_t BTN_TEXT = 12;
// The lamp texts: a colour code and the bullet of code page 1252.
const std::string RED_LAMP = "^1\x95";
const std::string GREEN_LAMP = "^2\x95";

std::string text_from(const Bytes& packet, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < packet.size() && packet[i] != 0; ++i) text += static_cast<char>(packet[i]);
    return text;
}

}  // namespace

//  IS_BTN: 0 Size  1 Type 45  2 ReqI  3 UCID  4 ClickID ... 12 Text
//  IS_BFN: 0 Size 8  1 Type 42  2 ReqI  3 SubT  4 UCID  5 ClickID
LightWatch::Step LightWatch::apply(const Bytes& packet, Millis now) {
    if (packet.size() < 6) return Step::None;
    const bool running = !lights_.empty() && !lights_.back().end;
    if (packet[1] == TYPE_BTN && packet.size() > BTN_TEXT && packet[4] == LAST_LAMP) {
        const std::string text = text_from(packet, BTN_TEXT);
        if (text == RED_LAMP) {
            // The second pass never draws the red lamp again: a red lamp is a new light.
            lights_.push_back({now, std::nullopt, std::nullopt});
            return Step::Red;
        }
        if (text == GREEN_LAMP && running && !lights_.back().green) {
            lights_.back().green = now;
            return Step::Green;
        }
    } else if (packet[1] == TYPE_BFN && packet[3] == BFN_DEL_BTN && packet[5] == LAST_LAMP && running) {
        lights_.back().end = now;
        return Step::End;
    }
    return Step::None;
}

const LightMoments* LightWatch::first_since(Millis from) const {
    for (const auto& light : lights_)
        if (light.red >= from) return &light;
    return nullptr;
}
