// The link's rules with no socket, no clock and no console: it is fed the
// bytes received and the time, and says what happened as values. It frames
// the stream into packets, answers keep-alives, keeps the handshake's state
// (waiting for the version reply, linked, ended) and the silence limit.
// What it has to send (the identification, each keep-alive's answer) waits
// in outgoing() until the caller has sent it.
//
// A caller's loop (CInSim's): ask next_event(now); on need_bytes, receive
// into space() for at most wait_limit() and report what came with
// received(), nothing_received() or stream_ended(); on keep_alive, send
// outgoing() and ask again.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link_limits.h"
#include "packet_reader.h"
#include "packet_sink.h"
#include "packets.h"

// What the link identifies itself with.
struct Identification {
    const char* program_name;    // IName: its first 15 bytes
    const char* admin_password;  // Admin: its first 16 bytes
    std::uint8_t prefix;         // the character that starts a command
    std::uint16_t flags;         // ISF_ bits
    std::uint16_t interval;      // ms between car-information packets
    // 0 (the simulator then takes the program for version 6), or the
    // version whose packets the program needs.
    std::uint8_t insim_version;
    // Asks for the version reply (ReqI 1) and waits for it before the link
    // counts as made; without it the link is made as soon as the IS_ISI is
    // out.
    bool await_version;
};

class LinkCore {
public:
    using ms = std::chrono::milliseconds;

    enum class Event : std::uint8_t {
        packet,       // linked: a whole packet is current, packet()
        linked,       // the version reply came: version() holds it
        keep_alive,   // send outgoing(), then ask again; never handed out
        need_bytes,   // receive for at most wait_limit(), then ask again
        closed,       // linked: the simulator ended the stream
        refused,      // the simulator ended the stream before its version reply
        not_version,  // the first packet was not the version reply
        silent,       // nothing received for the silence limit
        unframeable,  // a Size of 0 heads the stream
    };

    explicit LinkCore(const LinkLimits& limits) : silence_limit(limits.silence), single_wait(limits.single_wait) {}

    // A new link, made at `now`: forgets everything of an earlier one (its
    // bytes, its packet, its end) and puts the IS_ISI in outgoing().
    void start(const Identification& id, ms now);

    // What happened next, at `now`. After one of the ends (closed, refused,
    // not_version, silent, unframeable) the link stays ended and gives the
    // same event again until start().
    Event next_event(ms now);

    // For need_bytes: how long the caller may wait for bytes, the single
    // wait's limit or less when the silence limit comes sooner (0: only look).
    ms wait_limit() const { return offered_wait; }
    // Where received bytes go, and how many fit there.
    PacketReader::Space space() { return reader.space(); }
    // `count` bytes were written at space().at, at `now`: the silence starts
    // again. Bytes that waited while the program was busy count from now.
    void received(std::size_t count, ms now);
    // A wait of wait_limit() ended with nothing. After a last look with
    // nothing left of the limit the link is silent.
    void nothing_received();
    // The simulator ended the stream.
    void stream_ended();

    // Bytes to send before anything else is asked; empty when none.
    const unsigned char* outgoing() const { return out; }
    std::size_t outgoing_size() const { return out_size; }
    // The bytes of outgoing() went out (or will never): they are dropped.
    void sent() { out_size = 0; }

    // The current packet, as the reader holds it (see PacketReader).
    std::uint8_t packet_type() const { return reader.packet_type(); }
    const unsigned char* packet_data() const { return reader.packet_data(); }
    PacketView packet() const;
    // The version reply: the bytes its Size holds, at most 20, the rest zero.
    const IS_VER& version() const { return version_reply; }

    ms silence() const { return silence_limit; }

private:
    enum class State : std::uint8_t { idle, awaiting_version, linked, ended };

    Event end_with(Event e);

    ms silence_limit;
    ms single_wait;
    State state = State::idle;
    Event end_event = Event::closed;  // what an ended link keeps saying
    PacketReader reader;
    IS_VER version_reply{};
    ms last_heard{0};
    ms offered_wait{0};
    bool stream_over = false;
    bool looked_last = false;  // a wait with nothing left of the limit found nothing
    unsigned char out[sizeof(IS_ISI)] = {};
    std::size_t out_size = 0;
};
