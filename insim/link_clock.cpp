#include "link_clock.h"

namespace {

class MonotonicLinkClock final : public LinkClock {
public:
    std::chrono::milliseconds now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    net::Wait wait_readable(socket_handle s, std::chrono::milliseconds limit) override {
        return net::wait_for(s, net::as_timeval(limit));
    }
    net::Connect wait_connected(socket_handle s, std::chrono::milliseconds limit) override {
        return net::wait_connected(s, limit);
    }
};

}  // namespace

LinkClock& monotonic_link_clock() {
    // Built on first use: a link with static storage may be made before
    // anything else of this file.
    static MonotonicLinkClock clock;
    return clock;
}
