/*
 * Holds a byte stream in one growing buffer and cuts packets off its front. Bytes enter at tail_,
 * either written at the address from space and confirmed with received, or through feed; next
 * moves head_ past a whole packet and leaves its bytes where they are. The unread part is
 * therefore [head_, tail_), and the room before it is won back when space is called.
 */
#include "packet_framer.h"

#include <algorithm>
#include <cstring>

std::uint8_t size_byte(Framing f, std::size_t length) {
    return static_cast<std::uint8_t>(f == Framing::words ? length / 4 : length);
}

std::size_t length_of_size(Framing f, std::uint8_t size) {
    return f == Framing::words ? std::size_t{size} * 4 : std::size_t{size};
}

PacketFramer::PacketFramer(Framing framing, std::size_t capacity) : framing_(framing), buffer_(capacity) {}

std::uint8_t* PacketFramer::space(std::size_t wanted) {
    if (head_ == tail_) {
        head_ = tail_ = 0;
    } else if (room() < wanted && head_ > 0) {
        // The two ranges may overlap: with head_ 10 and tail_ 100, 90 bytes move down by 10.
        std::memmove(buffer_.data(), buffer_.data() + head_, tail_ - head_);
        tail_ -= head_;
        head_ = 0;
    }
    // Doubling keeps a long wait for one large packet from growing byte by byte.
    if (room() < wanted) buffer_.resize(std::max(tail_ + wanted, buffer_.size() * 2));
    return buffer_.data() + tail_;
}

void PacketFramer::received(std::size_t count) { tail_ += std::min(count, room()); }

void PacketFramer::feed(const void* data, std::size_t count) {
    if (count == 0) return;
    std::memcpy(space(count), data, count);
    received(count);
}

bool PacketFramer::next(const std::uint8_t*& packet, std::size_t& length) {
    if (tail_ == head_ || unframeable()) return false;
    const std::size_t size = length_of_size(framing_, buffer_[head_]);
    // Nothing is consumed here, so a later call starts again at the same Size byte.
    if (tail_ - head_ < size) return false;
    packet = buffer_.data() + head_;
    length = size;
    head_ += size;
    return true;
}

std::optional<Bytes> PacketFramer::next_copy() {
    const std::uint8_t* packet = nullptr;
    std::size_t length = 0;
    if (!next(packet, length)) return std::nullopt;
    return Bytes(packet, packet + length);
}

Bytes PacketFramer::pending_bytes() const {
    const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(head_);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(pending()));
}
