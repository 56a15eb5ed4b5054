#include "framed_link.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {
constexpr std::size_t ISI_INSIMVER = 8;
constexpr std::uint8_t FIRST_WORD_FRAMED_VERSION = 9;
}  // namespace

Framing framing_of_isi(const std::uint8_t* isi) {
    return isi[ISI_INSIMVER] >= FIRST_WORD_FRAMED_VERSION ? Framing::words : Framing::bytes;
}

const char* framing_name(Framing f) { return f == Framing::words ? "size in 4-byte units" : "size in bytes"; }

std::uint8_t size_byte(Framing f, std::size_t length) {
    return static_cast<std::uint8_t>(f == Framing::words ? length / 4 : length);
}

Bytes in_framing(Bytes packet, Framing f) {
    if (!packet.empty()) packet[0] = size_byte(f, packet.size());
    return packet;
}

const std::uint8_t* FramedLink::next(int timeout_ms, std::size_t& length) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::size_t unit = framing_ == Framing::words ? 4 : 1;
    for (;;) {
        if (tail_ > head_) {
            const std::size_t size = buf_[head_] * unit;
            if (size == 0) {
                broken_ = true;
                return nullptr;
            }
            if (tail_ - head_ >= size) {
                const std::uint8_t* packet = buf_ + head_;
                head_ += size;
                length = size;
                return packet;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (!fill(left > 0 ? static_cast<int>(left) : 0)) return nullptr;
    }
}

// Moves the unread bytes to the front only when the free room runs short, so
// that the packet handed out last stays valid until the next call.
bool FramedLink::fill(int timeout_ms) {
    if (broken_) return false;
    if (head_ == tail_) {
        head_ = tail_ = 0;
    } else if (sizeof buf_ - tail_ < 4096) {
        std::memmove(buf_, buf_ + head_, tail_ - head_);
        tail_ -= head_;
        head_ = 0;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    ssize_t n;
    do {
        n = ::recv(fd_, buf_ + tail_, sizeof buf_ - tail_, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        broken_ = true;
        return false;
    }
    tail_ += static_cast<std::size_t>(n);
    return true;
}

bool FramedLink::send(const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            broken_ = true;
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}
