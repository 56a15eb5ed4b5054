// The link's rules with no socket, no clock and no console: it is fed the
// bytes received and the time, queues every byte the link sends (the
// identification, each keep-alive's answer, the close request and the
// program's packets), and names the absolute times of its deadlines, a
// receive's and a send's. It frames the stream into packets, answers
// keep-alives, keeps the handshake (the version reply, and the unit Size
// counts in) and the silence limit both ways.
//
// A driver's loop (CInSim's): step(now); on send, send the bytes of each
// queued() packet until send_deadline() comes, saying what went out with
// sent(count, now), or sent() for a packet whose send failed, or
// handle_send_timeout() when a last try begun at the deadline sent nothing; on
// receive, receive into space() until bytes come or deadline() comes, and
// say what came with received(), or end() with the transport's fault, or
// handle_timeout() when the deadline came with nothing; then step again.
// The silence limit bounds both ways: a link that neither hands the
// simulator a byte nor hears one for that long is over.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "link_limits.h"
#include "link_report.h"
#include "link_request.h"
#include "packet_reader.h"
#include "packet_sink.h"
#include "packets.h"

class LinkCore {
public:
    using ms = std::chrono::milliseconds;

    enum class Step : std::uint8_t {
        packet,   // linked: a whole packet is current, packet()
        linked,   // the version reply came: version() holds it, and it is current
        send,     // send what is queued, then step again
        receive,  // bytes are needed, by deadline() at the latest
        ended,    // the link is over: fault() says why
    };

    explicit LinkCore(const LinkLimits& limits) : silence_limit(limits.silence) {}
    LinkCore(const LinkCore&) = delete;
    LinkCore& operator=(const LinkCore&) = delete;

    // A new link, made at `now`: forgets everything of an earlier one (its
    // bytes, its packet, its queue, its end, its unit) and queues the IS_ISI.
    void start(const Identification& id, ms now);

    // What to do next, at `now`. The packet current before is dropped; it
    // is current again only if the step is packet or linked.
    Step step(ms now);
    // Why the link ended; none while it runs, no_link before start().
    LinkFault fault() const { return end_fault; }

    // --- bytes in
    PacketReader::Space space() { return reader.space(); }
    // `count` bytes were written at space().at, at `now`: the silence
    // starts again. Bytes that waited while the program was busy count from now.
    void received(std::size_t count, ms now);
    // The transport's fault, or no_link: closed ends the link once what
    // came before it is handed out, any other fault at once.
    void end(LinkFault why);
    // When the silence limit runs out: the last byte's time and the limit.
    ms deadline() const { return last_heard + silence_limit; }
    // Nothing came up to `now`, at or past deadline(). Silence is declared
    // only when the wait that found nothing began at or past the deadline:
    // bytes that came just as it ran out are seen by one last look.
    void handle_timeout(ms now);

    // --- bytes out
    // Queues a packet of `count` bytes at `now`, its Size byte rewritten in
    // the unit the simulator counts in; into an empty queue, it starts the
    // send's silence. False, and nothing queued, when it does not fit the
    // queue or is no whole number of units, and when nothing can go out any
    // more: before start(), after end(no_link), and once a send stalled.
    bool queue(const unsigned char* bytes, std::size_t count, ms now);
    // Queues the close request, as queue() does.
    bool queue_close(ms now);
    // What is still to go of the first packet queued: all of it, or the rest
    // after the bytes sent(count, now) said went out; empty when none.
    PacketView queued() const;
    // The first `count` bytes of queued() went out at `now` (count at most
    // its size): the send's silence starts again, and a packet whose last
    // byte went out is dropped.
    void sent(std::size_t count, ms now);
    // The rest of the first packet queued is dropped: it will never go out
    // (its send failed), or the caller sent it whole. The send's silence is
    // left as it was.
    void sent();
    // When the send under way runs out of the silence limit: the last byte
    // out, or the moment a packet went into the empty queue, and the limit.
    ms send_deadline() const { return last_moved + silence_limit; }
    // A try to send that began at `began`, at or past send_deadline(), moved
    // nothing: the link ends as send_stalled (unless it had ended already)
    // and its queue is dropped; nothing more is queued on it. Nothing
    // happens for a try begun earlier, or with nothing queued.
    void handle_send_timeout(ms began);

    // --- what came
    // The current packet: empty before any, after a failed step, and for a
    // packet of type 0.
    PacketView packet() const { return current.type() != 0 ? current : PacketView{}; }
    // The version reply, all zero until one came on this link.
    const IS_VER& version() const { return version_reply; }

private:
    Step end_with(LinkFault why);
    bool unit_known();

    // Room for the largest packet the add-on sends (a button, 252 bytes)
    // and the keep-alive answers queued meanwhile.
    static constexpr std::size_t QUEUE_BYTES = 512;
    static constexpr std::size_t QUEUE_PACKETS = 8;

    ms silence_limit;
    LinkFault end_fault = LinkFault::no_link;
    bool awaiting_version = false;
    bool stream_over = false;
    bool send_stalled = false;  // a send stalled: nothing more goes out on this link
    ms last_heard{0};
    ms asked_at{0};    // when the core last asked for bytes
    ms last_moved{0};  // when a byte last went out, or the empty queue took a packet
    PacketReader reader;
    PacketView current;
    IS_VER version_reply{};
    unsigned char out[QUEUE_BYTES] = {};
    std::size_t out_ends[QUEUE_PACKETS] = {};  // where each queued packet ends in `out`
    std::size_t out_count = 0;
    std::size_t out_first = 0;
    std::size_t first_sent = 0;  // bytes of the first packet queued that went out
};
