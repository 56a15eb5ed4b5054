#include "link_core.h"

#include <cstring>

namespace {

// Copies at most `max_len` bytes of `text`, stopping at its zero byte; the
// field's other bytes stay as they are (zero).
void copy_text(char* field, std::size_t field_size, const char* text, std::size_t max_len) {
    for (std::size_t n = 0; n < max_len && n < field_size && text[n] != '\0'; ++n) field[n] = text[n];
}

// A keep-alive, whatever its ReqI: answered, never handed out.
bool is_keep_alive(const PacketView& p) {
    return p.size >= sizeof(IS_TINY) && p.bytes[1] == TYPE_TINY && p.bytes[3] == TINY_NONE;
}

// The answer to a keep-alive, and the close request; Size in bytes.
const unsigned char KEEP_ALIVE_ANSWER[] = {sizeof(IS_TINY), TYPE_TINY, 0, TINY_NONE};
const unsigned char CLOSE_REQUEST[] = {sizeof(IS_TINY), TYPE_TINY, 0, TINY_CLOSE};

}  // namespace

void LinkCore::start(const Identification& id, ms now) {
    reader.reset();
    current = PacketView{};
    std::memset(&version_reply, 0, sizeof version_reply);
    end_fault = LinkFault::none;
    awaiting_version = id.await_version;
    stream_over = false;
    send_stalled = false;
    last_heard = asked_at = last_moved = now;
    out_count = out_first = first_sent = 0;

    IS_ISI isi_p;  // the identification record
    std::memset(&isi_p, 0, sizeof isi_p);
    isi_p.Size = sizeof(IS_ISI);
    isi_p.Type = TYPE_ISI;
    isi_p.ReqI = id.await_version ? 1 : 0;
    isi_p.Flags = id.flags;
    isi_p.Prefix = id.prefix;
    isi_p.Interval = id.interval;
    // Versions up to 8 keep the framing in which Size counts bytes.
    isi_p.InSimVer = id.insim_version;
    // A 16-character password fills Admin with no zero byte; the name keeps its last byte 0.
    copy_text(isi_p.Admin, sizeof isi_p.Admin, id.admin_password, sizeof isi_p.Admin);
    copy_text(isi_p.IName, sizeof isi_p.IName, id.program_name, sizeof isi_p.IName - 1);
    queue(reinterpret_cast<const unsigned char*>(&isi_p), sizeof isi_p, now);
}

LinkCore::Step LinkCore::end_with(LinkFault why) {
    end_fault = why;
    current = PacketView{};
    return Step::ended;
}

// Before the version reply, the head of the stream may say that the
// simulator counts Size in 4-byte units: a reply of Size 5 (20 bytes), or a
// keep-alive of Size 1 (no packet counted in bytes is shorter than 4). Its
// first two bytes tell; a lone byte at the end of the stream is read in bytes.
bool LinkCore::unit_known() {
    if (!awaiting_version || reader.size_unit() == 4) return true;
    reader.drop();
    const PacketView head = reader.held();
    if (head.size < 2) return head.size == 1 && stream_over;
    if ((head.bytes[0] == 5 && head.bytes[1] == TYPE_VER) || (head.bytes[0] == 1 && head.bytes[1] == TYPE_TINY)) {
        reader.count_in_fours();
    }
    return true;
}

LinkCore::Step LinkCore::step(ms now) {
    current = PacketView{};
    if (end_fault != LinkFault::none) return Step::ended;
    if (out_first < out_count) return Step::send;
    PacketView p;
    const PacketReader::Frame frame = unit_known() ? reader.next(p) : PacketReader::Frame::incomplete;
    if (frame == PacketReader::Frame::unframeable) return end_with(LinkFault::unframeable);
    if (frame == PacketReader::Frame::incomplete) {
        // The simulator ends a link whose identification it refuses, without a word.
        if (stream_over) return end_with(awaiting_version ? LinkFault::identification_refused : LinkFault::closed);
        asked_at = now;
        return Step::receive;
    }
    if (is_keep_alive(p)) {
        queue(KEEP_ALIVE_ANSWER, sizeof KEEP_ALIVE_ANSWER, now);
        return Step::send;
    }
    if (!awaiting_version) {
        current = p;
        return Step::packet;
    }
    // A reply of any other Size is no answer the link can read, as any other packet.
    if (p.type() != TYPE_VER || p.size != sizeof(IS_VER)) return end_with(LinkFault::not_version);
    std::memcpy(&version_reply, p.bytes, sizeof version_reply);
    awaiting_version = false;
    current = p;
    return Step::linked;
}

void LinkCore::received(std::size_t count, ms now) {
    reader.received(count);
    last_heard = now;
}

void LinkCore::end(LinkFault why) {
    if (why == LinkFault::closed) {
        stream_over = true;
    } else if (end_fault == LinkFault::none || why == LinkFault::no_link) {
        end_with(why);
    }
}

void LinkCore::handle_timeout(ms now) {
    if (end_fault == LinkFault::none && now >= deadline() && asked_at >= deadline()) end_with(LinkFault::silence);
}

bool LinkCore::queue(const unsigned char* bytes, std::size_t count, ms now) {
    // A stalled send leaves a packet cut short on the wire: nothing after it could be framed.
    if (end_fault == LinkFault::no_link || send_stalled) return false;
    const std::size_t unit = reader.size_unit();
    const std::size_t begin = out_count > 0 ? out_ends[out_count - 1] : 0;
    if (count == 0 || count % unit != 0 || out_count == QUEUE_PACKETS || begin + count > sizeof out) return false;
    std::memcpy(out + begin, bytes, count);
    out[begin] = static_cast<unsigned char>(count / unit);
    if (out_first == out_count) last_moved = now;  // a send begins
    out_ends[out_count++] = begin + count;
    return true;
}

bool LinkCore::queue_close(ms now) { return queue(CLOSE_REQUEST, sizeof CLOSE_REQUEST, now); }

PacketView LinkCore::queued() const {
    if (out_first == out_count) return PacketView{};
    const std::size_t begin = (out_first > 0 ? out_ends[out_first - 1] : 0) + first_sent;
    return {out + begin, out_ends[out_first] - begin};
}

void LinkCore::sent(std::size_t count, ms now) {
    const std::size_t left = queued().size;
    if (count == 0 || left == 0) return;
    last_moved = now;
    if (count < left) {
        first_sent += count;
    } else {
        sent();
    }
}

void LinkCore::sent() {
    if (out_first == out_count) return;
    first_sent = 0;
    if (++out_first == out_count) out_first = out_count = 0;
}

void LinkCore::handle_send_timeout(ms began) {
    if (out_first == out_count || began < send_deadline()) return;
    // An end that came first (a refused handshake) stays the link's cause.
    if (end_fault == LinkFault::none) end_with(LinkFault::send_stalled);
    send_stalled = true;
    out_first = out_count = first_sent = 0;
}
