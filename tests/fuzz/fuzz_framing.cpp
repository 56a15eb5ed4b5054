// Arbitrary bytes from the simulator, arriving in arbitrary pieces, cut into
// packets by read_packet.
//
// Input: byte 0 gives n = byte 0 % 16; the next n bytes are piece lengths
// (0 counts as 255), used in turn for the first 48 pieces; the rest is the
// byte stream. With n = 0, and after those 48, the stream goes out in 255-byte
// pieces (fewer calls per input, so more inputs per second). Each piece is one message on a
// SOCK_SEQPACKET pair, so every receive returns exactly one piece; a piece is
// never longer than 255 bytes, and while a packet is incomplete the receive
// buffer always has room for more than that.
//
// Checked against a model of the framing written here from the rules:
// - packets are handed out in stream order, each exactly its Size bytes, with
//   Size as byte 0; a packet shorter than the 4-byte header has the header
//   bytes it lacks read as 0 (no type taken over from an earlier packet);
// - a keep-alive (4 or more bytes, type 3, SubT 0) is answered with
//   04 03 00 00 and never handed out;
// - a Size of 0 at the head of the stream gives -1;
// - the end of the stream (whole or in the middle of a packet) gives -2;
// - no call ever blocks: the stream always ends with the writer's shutdown.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cinsim.h"
#include "fuzz_check.h"

namespace {

// More unanswered keep-alives than this could fill the answer queue while the
// one thread is still reading: the stream is cut before the next one.
constexpr int MAX_KEEP_ALIVES = 64;
constexpr std::size_t MAX_CHOSEN_PIECES = 48;

enum class End { closed, size_zero };

struct Expected {
    std::size_t at;    // offset of the packet in the stream
    std::size_t size;  // its Size
};

struct Model {
    std::vector<Expected> packets;  // handed out, in order
    int keep_alives = 0;
    End end = End::closed;
    std::size_t cut = 0;  // stream length actually fed
};

bool is_keep_alive(const std::uint8_t* p, std::size_t size) {
    return size >= 4 && p[1] == TYPE_TINY && p[3] == TINY_NONE;
}

Model model_of(const std::uint8_t* s, std::size_t len) {
    Model m;
    std::size_t pos = 0;
    for (;;) {
        if (pos == len) break;
        std::size_t size = s[pos];
        if (size == 0) {
            m.end = End::size_zero;
            break;
        }
        if (pos + size > len) break;  // the stream ends inside this packet
        if (is_keep_alive(s + pos, size)) {
            if (m.keep_alives == MAX_KEEP_ALIVES) {
                len = pos;
                break;
            }
            ++m.keep_alives;
        } else {
            m.packets.push_back({pos, size});
        }
        pos += size;
    }
    m.cut = len;
    return m;
}

// Sends `stream` in pieces; returns how many bytes went out before the
// socket's queue was full (whole pieces only).
std::size_t feed(int fd, const std::uint8_t* stream, std::size_t len, const std::uint8_t* lengths,
                 std::size_t n_lengths) {
    std::size_t pos = 0;
    std::size_t turn = 0;
    while (pos < len) {
        std::size_t piece = 255;
        if (n_lengths > 0 && turn < MAX_CHOSEN_PIECES) {
            piece = lengths[turn++ % n_lengths];
            if (piece == 0) piece = 255;
        }
        if (piece > len - pos) piece = len - pos;
        ssize_t sent = ::send(fd, stream + pos, piece, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            FUZZ_CHECK(errno == EAGAIN || errno == EWOULDBLOCK, "send: %s", std::strerror(errno));
            break;
        }
        FUZZ_CHECK(static_cast<std::size_t>(sent) == piece, "a piece went out in part");
        pos += piece;
    }
    return pos;
}

int count_answers(int fd) {
    int answers = 0;
    std::uint8_t buf[16];
    for (;;) {
        ssize_t got = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (got <= 0) break;
        FUZZ_CHECK(got == 4 && buf[0] == 4 && buf[1] == 3 && buf[2] == 0 && buf[3] == 0,
                   "something other than a keep-alive answer was sent (%d bytes)", static_cast<int>(got));
        ++answers;
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t n_lengths = data[0] % 16;
    if (size < 1 + n_lengths) return 0;
    const std::uint8_t* lengths = data + 1;
    const std::uint8_t* stream = data + 1 + n_lengths;
    std::size_t len = size - 1 - n_lengths;

    int fds[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) == 0, "socketpair: %s", std::strerror(errno));
    const int ours = fds[0];
    const int sim = fds[1];

    Model m = model_of(stream, len);
    std::size_t fed = feed(sim, stream, m.cut, lengths, n_lengths);
    if (fed < m.cut) m = model_of(stream, fed);
    ::shutdown(sim, SHUT_WR);

    CInSim insim;
    insim.attach(ours);
    FUZZ_CHECK(insim.packet_data() == nullptr && insim.packet_type() == 0, "a packet before any arrived");
    for (const Expected& e : m.packets) {
        const std::uint8_t* want = stream + e.at;
        int r = insim.read_packet();
        FUZZ_CHECK(r == 0, "packet at %zu (Size %zu): read_packet gave %d", e.at, e.size, r);
        const std::uint8_t type = e.size >= 2 ? want[1] : 0;
        FUZZ_CHECK(insim.packet_type() == type, "packet at %zu: type %d, want %d", e.at, insim.packet_type(), type);
        const unsigned char* got = insim.packet_data();
        if (type == 0) {
            FUZZ_CHECK(got == nullptr, "packet at %zu with type 0 handed out", e.at);
            continue;
        }
        FUZZ_CHECK(got != nullptr, "packet at %zu: no data", e.at);
        FUZZ_CHECK(got[0] == e.size, "packet at %zu: Size %d, want %zu", e.at, got[0], e.size);
        FUZZ_CHECK(std::memcmp(got, want, e.size) == 0, "packet at %zu: bytes differ", e.at);
        for (std::size_t i = e.size; i < 4; ++i) {
            FUZZ_CHECK(got[i] == 0, "packet at %zu: header byte %zu past Size is %d", e.at, i, got[i]);
        }
    }
    int r = insim.read_packet();
    FUZZ_CHECK(r == (m.end == End::size_zero ? -1 : -2), "end of stream: read_packet gave %d", r);
    if (m.end == End::closed) {
        // Still closed on the next call: nothing is handed out twice.
        r = insim.read_packet();
        FUZZ_CHECK(r == -2, "after the end: read_packet gave %d", r);
    }
    int answers = count_answers(sim);
    FUZZ_CHECK(answers == m.keep_alives, "%d keep-alive answers, want %d", answers, m.keep_alives);

    ::close(ours);
    ::close(sim);
    return 0;
}
