// A clock for tests, in milliseconds, on which time passes only when the
// code under test pauses or waits, or the test says so: 70 s pass at once.
// What the simulator does at a given time is put on the clock with at(); it
// happens when the clock is next read at or after that time, or when time
// is moved past it.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "clock.h"

class FakeClock final : public Clock {
public:
    using ms = std::chrono::milliseconds;

    ms now() override {
        run_due();
        return now_;
    }

    // A pause (a start light's): time moves on, and what falls due meanwhile happens.
    void pause(ms duration) override { advance(duration); }

    // `what` happens at `when`.
    void at(ms when, std::function<void()> what) { events.emplace(when, std::move(what)); }

    // Time passes outside any wait; what falls due meanwhile happens.
    void advance(ms by) {
        now_ += by;
        run_due();
    }

    // Moves time on to `when` without running what falls due at that very
    // moment (a wait that ends at `when` has not seen it yet); what falls
    // due before happens.
    void pass_to(ms when) {
        while (!events.empty() && events.begin()->first < when) {
            now_ = events.begin()->first;
            run_due();
        }
        if (when > now_) now_ = when;
    }

    // When the next thing happens; ms::max() when nothing will.
    ms next_event() const { return events.empty() ? ms::max() : events.begin()->first; }

    // The time without running anything that fell due.
    ms time() const { return now_; }

private:
    void run_due() {
        while (!events.empty() && events.begin()->first <= now_) {
            auto what = std::move(events.begin()->second);
            events.erase(events.begin());
            what();
        }
    }

    ms now_{0};
    std::multimap<ms, std::function<void()>> events;
};
