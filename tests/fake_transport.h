// The link's transport in memory, for tests: the simulator's side is a
// script of bytes and ends put on a FakeClock, and everything the link sends
// is kept, packet by packet. A wait for bytes ends when the script's next
// step comes within its limit (the clock moves on to it), else after the
// whole limit; a step due just as the limit runs out is seen by the next
// look. The simulator reads everything unless the script says how many
// bytes it takes and when (stop_reading, read_at); a send waits for room the
// same way a receive waits for bytes. No socket, no real wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "hex.h"
#include "transport.h"

class FakeTransport final : public Transport {
public:
    using ms = std::chrono::milliseconds;

    explicit FakeTransport(FakeClock& clock) : clock(clock) {}

    // --- the script, on the simulator's side
    // `bytes` arrive now.
    void deliver(const Bytes& bytes) { pending.insert(pending.end(), bytes.begin(), bytes.end()); }
    // `bytes` arrive at `when` (hex, as written from the layouts).
    void deliver_at(ms when, const std::string& hex) {
        clock.at(when, [this, hex] { deliver(from_hex(hex)); });
    }
    void deliver_at(ms when, const Bytes& bytes) {
        clock.at(when, [this, bytes] { deliver(bytes); });
    }
    // Bytes delivered before the link connects arrive on its connection.
    // The simulator ends the stream, once what it sent is read.
    void end_stream() { ended = true; }
    // Every receive from now on fails (a reset, an urgent byte).
    void fail_receives() { receive_fails = true; }
    // Sends fail from the `n`th on (1: the next); 0: none fail.
    void fail_sends_from(std::size_t n) { send_fail_from = sent.size() + n; }
    // From now on the simulator takes no byte the link sends...
    void stop_reading() { room = 0; }
    // ... until `when`, when it takes `count` more (EVERYTHING: it reads
    // again as it did).
    static constexpr std::size_t EVERYTHING = static_cast<std::size_t>(-1);
    void read_at(ms when, std::size_t count) {
        clock.at(when, [this, count] { room = count == EVERYTHING || room == EVERYTHING ? EVERYTHING : room + count; });
    }

    // How the next connect ends (none: made); with no_answer the clock moves
    // on by the limit. A failed connect names 127.0.0.1 and `next_reason`.
    LinkFault next_connect = LinkFault::none;
    const char* next_reason = "Connection refused";

    // --- what the link did
    std::vector<ms> connect_limits;  // the limit of every connect
    std::vector<ms> receive_limits;  // the limit of every receive, in order
    std::vector<ms> send_limits;     // the limit of every send, in order
    std::vector<Bytes> sent;         // what went out, one packet each, however many sends it took
    std::vector<ms> moved_at;        // when each send that moved bytes moved them
    int closes = 0;                  // releases of a held connection
    bool holds = false;              // a connection is held

    LinkFault connect(const char*, std::uint16_t port, ms limit, LinkReport& report) override {
        release();
        connect_limits.push_back(limit);
        if (next_connect == LinkFault::no_answer) clock.advance(limit);
        holds = next_connect == LinkFault::none;
        const unsigned char loopback[4] = {127, 0, 0, 1};
        std::memcpy(report.address, loopback, sizeof loopback);
        report.port = port;
        std::snprintf(report.reason, sizeof report.reason, "%s", next_reason);
        return next_connect;
    }

    Received receive(unsigned char* into, std::size_t room, ms limit) override {
        receive_limits.push_back(limit);
        if (!holds) return {0, LinkFault::receive_failed};
        const ms until = clock.time() + limit;
        while (!ready() && clock.next_event() < until) clock.advance(clock.next_event() - clock.time());
        if (!ready()) {
            clock.pass_to(until);
            return {0, LinkFault::none};
        }
        if (receive_fails) return {0, LinkFault::receive_failed};
        if (pending.empty()) return {0, LinkFault::closed};
        const std::size_t count = std::min(room, pending.size());
        std::memcpy(into, pending.data(), count);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
        return {count, LinkFault::none};
    }

    Sent send(const unsigned char* bytes, std::size_t count, ms limit) override {
        send_limits.push_back(limit);
        if (!holds) return {0, LinkFault::send_failed};
        if (send_fail_from != 0 && sent.size() + 1 >= send_fail_from) {
            ++failed_sends;
            return {0, LinkFault::send_failed};
        }
        const ms until = clock.time() + limit;
        while (room == 0 && clock.next_event() < until) clock.advance(clock.next_event() - clock.time());
        if (room == 0) {
            clock.pass_to(until);
            return {0, LinkFault::none};
        }
        const std::size_t moved = std::min(count, room);
        if (room != EVERYTHING) room -= moved;
        if (rest_follows) {
            sent.back().insert(sent.back().end(), bytes, bytes + moved);
        } else {
            sent.emplace_back(bytes, bytes + moved);
        }
        rest_follows = moved < count;
        moved_at.push_back(clock.time());
        return {moved, LinkFault::none};
    }

    void close() override { release(); }

    int failed_sends = 0;

private:
    bool ready() const { return !pending.empty() || ended || receive_fails; }
    // What the simulator had sent on a connection is gone with it.
    void release() {
        if (!holds) return;
        ++closes;
        holds = false;
        pending.clear();
        room = EVERYTHING;
        rest_follows = false;
        ended = false;
        receive_fails = false;
    }

    FakeClock& clock;
    Bytes pending;
    bool ended = false;
    bool receive_fails = false;
    std::size_t send_fail_from = 0;
    std::size_t room = EVERYTHING;  // bytes the simulator takes before it reads no more
    bool rest_follows = false;      // the last send moved part of a packet: the next moves its rest
};
