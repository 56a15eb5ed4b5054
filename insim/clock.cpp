#include "clock.h"

#include <thread>

namespace {

class MonotonicClock final : public Clock {
public:
    std::chrono::milliseconds now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void pause(std::chrono::milliseconds duration) override {
        using steady = std::chrono::steady_clock;
        // Waiting for a deadline rather than for a duration: whatever wakes
        // the thread early (a signal on some platforms), it sleeps again for
        // the rest.
        const auto deadline = steady::now() + duration;
        for (auto at = steady::now(); at < deadline; at = steady::now()) std::this_thread::sleep_for(deadline - at);
    }
};

}  // namespace

Clock& monotonic_clock() {
    // Built on first use: a link with static storage may be made before
    // anything else of this file.
    static MonotonicClock clock;
    return clock;
}
