// A link clock for tests, in milliseconds, whose time passes only when the
// link waits or the test says so: a wait that finds nothing on the socket
// moves the clock on by its whole limit at once, so the 70-s silence and the
// 10-s connect limit are proven in a fraction of a second.
//
// The socket stays real (127.0.0.1): each wait first looks at it for a
// moment of real time, so that what the simulator's side just sent is seen.
// What the simulator does at a given time is put on the clock with at(); it
// happens when the link next reads the clock at or after that time, which
// is also where a real simulator's bytes may arrive: between one look at the
// socket and the next.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "link_clock.h"
#include "net.h"

class FakeLinkClock final : public LinkClock {
public:
    using ms = std::chrono::milliseconds;

    std::chrono::milliseconds now() override {
        run_due();
        return now_;
    }

    net::Wait wait_readable(socket_handle s, ms limit) override {
        read_waits.push_back(limit);
        const net::Wait seen = net::wait_for(s, net::as_timeval(REAL_LOOK));
        if (seen != net::Wait::timed_out) return seen;
        now_ += limit;
        return net::Wait::timed_out;
    }

    net::Connect wait_connected(socket_handle s, ms limit) override {
        connect_waits.push_back(limit);
        const net::Connect seen = net::wait_connected(s, REAL_CONNECT_LOOK);
        if (seen == net::Connect::no_answer) now_ += limit;
        return seen;
    }

    // `what` happens at `when`: at the link's first look at the clock from
    // then on, or when the test moves the clock past it.
    void at(ms when, std::function<void()> what) { events.emplace(when, std::move(what)); }

    // Time passes outside the link's waits (the add-on busy elsewhere, such
    // as during a start light); what falls due meanwhile happens.
    void advance(ms by) {
        now_ += by;
        run_due();
    }

    // The time without running anything that fell due.
    ms time() const { return now_; }

    std::vector<ms> read_waits;     // the limit of every wait for bytes, in order
    std::vector<ms> connect_waits;  // the limit of every wait for a connect

private:
    // Long enough for bytes sent on 127.0.0.1 to show, short enough that a
    // minute of silence passes in a fraction of a second.
    static constexpr std::chrono::microseconds REAL_LOOK{10000};
    // A connection to a listener on 127.0.0.1 is made well within this.
    static constexpr ms REAL_CONNECT_LOOK{300};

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
