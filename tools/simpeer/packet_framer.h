// Cuts the bytes the add-on sends into packets by their Size byte, with no
// socket: the one framer of the simulator's side, which the scripted peer
// (SimPeer), the stand-in and the benchmark's link all read through. It is
// written here from the layouts, not taken from the add-on's reader, so that
// a framing mistake in the add-on is not repeated on the side that checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "hex.h"

// What a Size byte counts: bytes (the framing the add-on speaks, InSimVer 0)
// or units of 4 bytes (the framing of newer versions, which the benchmark's
// reference peer speaks).
enum class Framing { bytes, words };

// The Size byte of a packet of `length` bytes in framing `f` (a length that
// is not a multiple of 4 is cut down in `words`; no packet has one).
std::uint8_t size_byte(Framing f, std::size_t length);
// The length in bytes that a Size byte of `size` stands for in framing `f`.
std::size_t length_of_size(Framing f, std::uint8_t size);

class PacketFramer {
public:
    // `capacity` is the room held at first; it grows when a caller asks for
    // more than is free, and never shrinks, so a steady stream of packets
    // no larger than it costs no allocation.
    explicit PacketFramer(Framing framing = Framing::bytes, std::size_t capacity = 1 << 16);

    // Room for at least `room` more bytes after those held, at the returned
    // address; write there (e.g. recv) and say how many with `received`. The
    // unread bytes move to the front only when the free room runs short, so
    // a packet handed out in place stays valid until this is called again.
    std::uint8_t* space(std::size_t room);
    // How many bytes may be written at the address `space` returned.
    std::size_t room() const { return buffer_.size() - tail_; }
    // `count` bytes were written at `space()`.
    void received(std::size_t count);
    // Copies `count` bytes in: `space`, a copy and `received` in one.
    void feed(const void* data, std::size_t count);

    // In place: true and the next whole packet at `packet` (`length` bytes,
    // the buffer's own, valid until the next `space`, `feed` or `clear`);
    // false when the next packet is not whole yet or cannot be framed.
    bool next(const std::uint8_t*& packet, std::size_t& length);
    // Copying: the next whole packet as bytes of its own, or nothing, as `next`.
    std::optional<Bytes> next_copy();

    // True when the next Size byte is 0: the stream cannot be framed past
    // it, and its bytes stay pending for whoever shows them.
    bool unframeable() const { return tail_ > head_ && buffer_[head_] == 0; }
    // Bytes received but not yet handed out as a packet, and a copy of them.
    std::size_t pending() const { return tail_ - head_; }
    Bytes pending_bytes() const;
    // Forgets every byte held (a new connection starts a new stream).
    void clear() { head_ = tail_ = 0; }
    Framing framing() const { return framing_; }
    // What the Size bytes count from the next packet on (a link that learns
    // its framing from its first packet switches between two packets).
    void set_framing(Framing framing) { framing_ = framing; }
    // The Size byte of the next packet, or nothing when no byte is held.
    std::optional<std::uint8_t> next_size_byte() const {
        if (tail_ == head_) return std::nullopt;
        return buffer_[head_];
    }

private:
    Framing framing_;
    Bytes buffer_;
    std::size_t head_ = 0;  // first byte not yet handed out
    std::size_t tail_ = 0;  // one past the last byte received
};
