#include "link_core.h"

#include <cstring>

namespace {

// Copies at most `max_len` bytes of `text`, stopping at its zero byte; the
// field's other bytes stay as they are (zero).
void copy_text(char* field, std::size_t field_size, const char* text, std::size_t max_len) {
    for (std::size_t n = 0; n < max_len && n < field_size && text[n] != '\0'; ++n) field[n] = text[n];
}

}  // namespace

void LinkCore::start(const Identification& id, ms now) {
    reader.reset();
    std::memset(&version_reply, 0, sizeof version_reply);
    state = id.await_version ? State::awaiting_version : State::linked;
    stream_over = false;
    looked_last = false;
    offered_wait = ms(0);
    last_heard = now;

    IS_ISI isi_p;  // the identification record
    std::memset(&isi_p, 0, sizeof isi_p);
    isi_p.Size = sizeof(IS_ISI);
    isi_p.Type = TYPE_ISI;
    isi_p.ReqI = id.await_version ? 1 : 0;
    isi_p.Flags = id.flags;
    isi_p.Prefix = id.prefix;
    isi_p.Interval = id.interval;
    // Versions up to 8 keep the framing in which Size counts bytes, the one
    // the reader cuts by.
    isi_p.InSimVer = id.insim_version;
    // A 16-character password fills Admin with no zero byte; the name keeps its last byte 0.
    copy_text(isi_p.Admin, sizeof isi_p.Admin, id.admin_password, sizeof isi_p.Admin);
    copy_text(isi_p.IName, sizeof isi_p.IName, id.program_name, sizeof isi_p.IName - 1);
    std::memcpy(out, &isi_p, sizeof isi_p);
    out_size = sizeof isi_p;
}

LinkCore::Event LinkCore::end_with(Event e) {
    state = State::ended;
    end_event = e;
    return e;
}

LinkCore::Event LinkCore::next_event(ms now) {
    if (state == State::ended || state == State::idle) return end_event;
    switch (reader.next()) {
    case PacketReader::Frame::keep_alive: {
        // The answer to a keep-alive, whatever its ReqI.
        const IS_TINY keepalive{sizeof(IS_TINY), TYPE_TINY, 0, TINY_NONE};
        std::memcpy(out, &keepalive, sizeof keepalive);
        out_size = sizeof keepalive;
        return Event::keep_alive;
    }
    case PacketReader::Frame::unframeable:
        return end_with(Event::unframeable);
    case PacketReader::Frame::packet:
        if (state == State::linked) return Event::packet;
        if (reader.packet_type() != TYPE_VER) return end_with(Event::not_version);
        {
            // Never more than the reply's own Size: what follows it is not its.
            const std::size_t size = reader.packet_size();
            std::memcpy(&version_reply, reader.packet_data(), size < sizeof version_reply ? size : sizeof version_reply);
        }
        state = State::linked;
        return Event::linked;
    case PacketReader::Frame::incomplete:
        break;
    }
    // The simulator ends a link whose identification it refuses, without a word.
    if (stream_over) return end_with(state == State::awaiting_version ? Event::refused : Event::closed);
    if (looked_last) return end_with(Event::silent);
    const ms silent_for = now - last_heard;
    const ms left = silent_for < silence_limit ? silence_limit - silent_for : ms(0);
    offered_wait = left < single_wait ? left : single_wait;
    return Event::need_bytes;
}

void LinkCore::received(std::size_t count, ms now) {
    reader.received(count);
    last_heard = now;
}

// Silence is declared only after the socket was looked at once with nothing
// left of the limit: bytes that came just as it ran out still count.
void LinkCore::nothing_received() { looked_last = offered_wait.count() == 0; }

void LinkCore::stream_ended() { stream_over = true; }

PacketView LinkCore::packet() const {
    const unsigned char* bytes = reader.packet_data();
    return bytes != nullptr ? PacketView{bytes, reader.packet_size()} : PacketView{};
}
