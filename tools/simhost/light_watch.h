// The add-on's start light as the stand-in sees it arrive: the moments its
// last lamp turns red (the light begins), turns green, and is deleted (the
// light is over), so that a script can time a car to the light.
#pragma once

#include <optional>
#include <vector>

#include "hex.h"

using Millis = long long;

// One light, on the stand-in's clock.
struct LightMoments {
    Millis red = 0;
    std::optional<Millis> green;
    std::optional<Millis> end;
};

class LightWatch {
public:
    enum class Step { None, Red, Green, End };

    // Looks at one packet from the add-on. The light's last lamp is the
    // button with ClickID 10 and the text "^1" or "^2" and the bullet 0x95
    // (red, green); the light ends when ClickID 10 is deleted. ClickID 10
    // is also the first info button, whose text is the operator's: only
    // those two lamp texts count, and a deletion only while a light runs.
    Step apply(const Bytes& packet, Millis now);
    // Every light seen on this link, oldest first.
    const std::vector<LightMoments>& lights() const { return lights_; }
    // The first light whose red lamp came at `from` or later, or none yet.
    const LightMoments* first_since(Millis from) const;
    // A new link starts with no light seen.
    void clear() { lights_.clear(); }

private:
    std::vector<LightMoments> lights_;
};
