/*
 * Plays one end of a TCP link over loopback and builds the byte packets to send over it. The
 * constructor opens the listening socket, accept takes a connection and resets the per-connection
 * state, and send may follow. Incoming bytes go one way: fill waits for them and puts one receive
 * into the framer, and next_packet takes whole packets out, calling fill only when none is ready.
 * The sim_packets builders touch no socket; they return plain bytes that a caller passes to send.
 */
#include "sim_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Also true on a hang-up or socket error, since poll reports those unasked; the accept or recv
// that follows then finds out which it was.
bool wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

}  // namespace

SimPeer::SimPeer(std::uint16_t port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_fd_ < 0) return;
    int one = 1;
    // Lets a new run bind the same port while connections of the last one still linger in
    // TIME_WAIT.
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // getsockname reads back the port actually bound, the only way to learn it when `port` is 0.
    // If any of the three calls fails, listen_fd_ returns to -1 and port_ stays 0.
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
}

SimPeer::~SimPeer() {
    close();
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool SimPeer::accept(int timeout_ms) {
    if (listen_fd_ < 0 || !wait_readable(listen_fd_, timeout_ms)) return false;
    conn_fd_ = ::accept(listen_fd_, nullptr, nullptr);
    if (conn_fd_ < 0) return false;
    int one = 1;
    // Small packets leave at once instead of waiting for earlier ones to be acknowledged.
    setsockopt(conn_fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peer_closed_ = false;
    // Half a packet left from the previous connection would shift the framing of this one.
    framer_.clear();
    return true;
}

bool SimPeer::send(const Bytes& bytes) { return send(bytes.data(), bytes.size()); }

bool SimPeer::send(const void* data, std::size_t len) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (len > 0) {
        // A connection the other side has closed gives an error here instead of a SIGPIPE that
        // would end the process. One call may take only part of the bytes, hence the loop.
        ssize_t n = ::send(conn_fd_, p, len, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        len -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SimPeer::fill(int timeout_ms) {
    if (conn_fd_ < 0 || peer_closed_ || !wait_readable(conn_fd_, timeout_ms)) return false;
    // Must come before room(), as it may move or grow the buffer; room() can then be more than the
    // 4096 asked for.
    std::uint8_t* into = framer_.space(4096);
    ssize_t n;
    do {
        n = ::recv(conn_fd_, into, framer_.room(), 0);
    } while (n < 0 && errno == EINTR);
    // A receive error, such as a reset, counts as closed just like an orderly end.
    if (n <= 0) {
        peer_closed_ = true;
        return false;
    }
    framer_.received(static_cast<std::size_t>(n));
    return true;
}

std::optional<Bytes> SimPeer::next_packet(int timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (framer_.unframeable()) return std::nullopt;
        // Looked for before reading, so packets already buffered are still handed out after the
        // other side has closed.
        if (auto packet = framer_.next_copy()) return packet;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        // With no time left, fill still polls once, so a timeout of 0 takes what has already
        // arrived.
        if (left < 0) left = 0;
        if (!fill(static_cast<int>(left))) return std::nullopt;
    }
}

bool SimPeer::wait_closed(int timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!peer_closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return false;
        fill(static_cast<int>(left));
    }
    return true;
}

void SimPeer::close() {
    if (conn_fd_ >= 0) ::close(conn_fd_);
    conn_fd_ = -1;
}

void SimPeer::reset() {
    if (conn_fd_ < 0) return;
    // Lingering switched on with zero seconds makes close drop unsent data and send RST.
    linger hard{1, 0};
    setsockopt(conn_fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close();
}

namespace sim_packets {

namespace {
// Cuts longer text at `width` and leaves the rest of the field as it was; offset + width must lie
// within `p`.
void put_text(Bytes& p, std::size_t offset, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < text.size() && i < width; ++i) p[offset + i] = static_cast<std::uint8_t>(text[i]);
}
}  // namespace

Bytes ver(const std::string& version, std::uint16_t insim_version, std::uint8_t reqi,
          const std::string& product) {
    Bytes p(20, 0);
    p[0] = 20;
    p[1] = 2;
    p[2] = reqi;
    put_text(p, 4, version, 8);
    put_text(p, 12, product, 6);
    p[18] = static_cast<std::uint8_t>(insim_version & 0xFF);
    p[19] = static_cast<std::uint8_t>(insim_version >> 8);
    return p;
}

Bytes tiny(std::uint8_t subt, std::uint8_t reqi) { return Bytes{4, 3, reqi, subt}; }

Bytes mso(const std::string& msg, std::uint8_t text_start, std::uint8_t ucid, std::uint8_t plid,
          std::uint8_t user_type) {
    // Rounds header, text and zero byte up to a multiple of 4: 5 characters need 14 bytes and get
    // 16. Past the cap of 252 the text is cut to 243, so the last byte stays zero.
    std::size_t size = (8 + msg.size() + 1 + 3) / 4 * 4;
    if (size > 252) size = 252;
    Bytes p(size, 0);
    p[0] = static_cast<std::uint8_t>(size);
    p[1] = 11;
    p[4] = ucid;
    p[5] = plid;
    p[6] = user_type;
    p[7] = text_start;
    put_text(p, 8, msg, size - 9);
    return p;
}

Bytes ncn(std::uint8_t ucid, const std::string& uname, const std::string& pname, bool admin, std::uint8_t reqi) {
    Bytes p(56, 0);
    p[0] = 56;
    p[1] = 18;
    p[2] = reqi;
    p[3] = ucid;
    // One less than the field's 24 bytes, so a zero always ends the name.
    put_text(p, 4, uname, 23);
    put_text(p, 28, pname, 23);
    p[52] = admin ? 1 : 0;
    return p;
}

Bytes npl(std::uint8_t plid, std::uint8_t ucid, const std::string& pname, std::uint8_t reqi) {
    Bytes p(76, 0);
    p[0] = 76;
    p[1] = 21;
    p[2] = reqi;
    p[3] = plid;
    p[4] = ucid;
    put_text(p, 8, pname, 24);
    return p;
}

Bytes pll(std::uint8_t plid) { return Bytes{4, 23, 0, plid}; }

namespace {
// Lowest byte first: 1000 (0x3E8) becomes E8 03 00 00.
void put_u32(Bytes& p, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) p[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

Bytes csc(std::uint8_t plid, std::uint8_t action, std::uint32_t time) {
    Bytes p(20, 0);
    p[0] = 20;
    p[1] = 63;
    p[3] = plid;
    p[5] = action;
    put_u32(p, 8, time);
    return p;
}

Bytes small_packet(std::uint8_t subt, std::uint32_t value, std::uint8_t reqi) {
    Bytes p(8, 0);
    p[0] = 8;
    p[1] = 4;
    p[2] = reqi;
    p[3] = subt;
    put_u32(p, 4, value);
    return p;
}

Bytes filler(std::uint8_t type, std::uint8_t size) {
    Bytes p(size, 0);
    if (size > 0) p[0] = size;
    if (size > 1) p[1] = type;
    // Runs from A0 to AF by position, starting with A2 at byte 2, so a shifted or lost byte shows.
    for (std::size_t i = 2; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(0xA0 + i % 16);
    return p;
}

}  // namespace sim_packets

std::string text_in(const Bytes& packet, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to && i < packet.size() && packet[i] != 0; ++i) text += static_cast<char>(packet[i]);
    return text;
}
