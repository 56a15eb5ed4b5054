/*
 * Cuts a socket's byte stream into whole packets and sends data complete. next serves packets
 * already buffered before it asks fill for more bytes, and both directions record a lost
 * connection in one flag.
 */
#include "framed_link.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace {
constexpr std::size_t ISI_INSIMVER = 8;
constexpr std::uint8_t FIRST_WORD_FRAMED_VERSION = 9;
}  // namespace

// The version the add-on announces in its IS_ISI decides: 9 and above count in words, 8 and below
// in bytes.
Framing framing_of_isi(const std::uint8_t* isi) {
    return isi[ISI_INSIMVER] >= FIRST_WORD_FRAMED_VERSION ? Framing::words : Framing::bytes;
}

const char* framing_name(Framing f) { return f == Framing::words ? "size in 4-byte units" : "size in bytes"; }

Bytes in_framing(Bytes packet, Framing f) {
    if (!packet.empty()) packet[0] = size_byte(f, packet.size());
    return packet;
}

const std::uint8_t* FramedLink::next(int timeout_ms, std::size_t& length) {
    using clock = std::chrono::steady_clock;
    // The deadline is shared by all the reads one packet may need, so pieces trickling in do not
    // extend it.
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const std::uint8_t* packet = nullptr;
        if (framer_.next(packet, length)) return packet;
        if (framer_.unframeable()) {
            broken_ = true;
            return nullptr;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        // Even with no time left the socket is polled once, so a timeout of 0 still picks up bytes
        // that have arrived.
        if (!fill(left > 0 ? static_cast<int>(left) : 0)) return nullptr;
    }
}

// Asks the framer for room only here, after the packet handed out last has
// been passed over, so that packet stays valid until the next call.
bool FramedLink::fill(int timeout_ms) {
    if (broken_) return false;
    pollfd p{fd_, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    // A timeout leaves the link usable, and the caller may try again; a closed or failed read
    // below marks it broken.
    if (ready <= 0) return false;
    std::uint8_t* into = framer_.space(4096);
    ssize_t n;
    do {
        n = ::recv(fd_, into, framer_.room(), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        broken_ = true;
        return false;
    }
    framer_.received(static_cast<std::size_t>(n));
    return true;
}

bool FramedLink::send(const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        ssize_t n = ::send(fd_, p, length, MSG_NOSIGNAL);
        // Any failure but an interruption breaks the link, a send timeout set on the socket
        // included, as part of a packet may already be out.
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
