// A clock for the handlers' tests: time passes only by the pauses of the
// code under test, each of which is kept, in milliseconds, and handed to a
// hook first, so a test sees which packets were sent before which pause.
#pragma once

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "clock.h"

class PauseRecordingClock final : public Clock {
public:
    using ms = std::chrono::milliseconds;

    PauseRecordingClock() = default;
    // `before_pause` runs at each pause, with its length, before time moves on.
    explicit PauseRecordingClock(std::function<void(int ms)> before_pause) : before_pause_(std::move(before_pause)) {}

    ms now() override { return now_; }
    void pause(ms duration) override {
        if (before_pause_) before_pause_(static_cast<int>(duration.count()));
        pauses.push_back(static_cast<int>(duration.count()));
        now_ += duration;
    }

    std::vector<int> pauses;  // every pause, in order

private:
    std::function<void(int ms)> before_pause_;
    ms now_{0};
};
