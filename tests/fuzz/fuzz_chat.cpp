// Arbitrary IS_MSO bytes and Size, handed to handle_chat_message as the
// packet loop hands them: a view of the packet with its Size, read in place,
// and a sink that keeps what the reaction sends. No socket.
//
// Input: byte 0 is the Size s (0 is skipped: the framing refuses it); byte 1
// is replaced by the type 11; bytes 2 to s-1 are the packet (zero where the
// input is shorter). The packet lies in a 255-byte buffer whose bytes from s
// on are the input's bytes from s on, as the bytes behind a packet in the
// reader's buffer are whatever came next: fuzzer-chosen. With
// AddressSanitizer those bytes are also poisoned while the handler runs: any
// read past the packet stops the run.
//
// The packets sent are checked against a model of the recognition written
// here from the rules: the text is Msg up to its first zero byte and never
// past Size; nothing when TextStart is 0; the first "!" must stand two places
// after the first "^" or "L"; "!fb", "!luz", "!r1", "!r0" compare 3, 4, 3, 3
// characters and "!web" 5. When that finds no word, the text from TextStart
// on is compared the same way, after one colour code or code-page escape
// ("^" and one of 0-9 L G C J E T B H S K) at TextStart is passed over; a
// TextStart past the end finds nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chat_commands.h"
#include "fuzz_check.h"
#include "read_guard.h"
#include "packets.h"

namespace {

using Packet = std::vector<std::uint8_t>;

const char* const FACEBOOK = "facebook.example/a-rather-long-page-name";  // 40: cut
const char* const LIGHT = "^3Start light %s ^7in progress";
const char* const WEB = "www.example.org/exactly-thirty-nine-chr";  // 39: fits

const Settings& settings() {
    static const Settings s = [] {
        Settings t;
        std::memset(&t, 0, sizeof t);
        std::strcpy(t.facebook_text, FACEBOOK);
        std::strcpy(t.light_message, LIGHT);
        std::strcpy(t.web_text, WEB);
        std::strcpy(t.info_line_1, "abc");
        std::strcpy(t.info_line_3, "^3Server rules and a longer line for the third");
        return t;
    }();
    return s;
}

enum class Reaction { none, fb, luz, r1, r0, web };

Reaction word_at(const std::string& cmd) {
    if (cmd.compare(0, 3, "!fb") == 0 && cmd.size() >= 3) return Reaction::fb;
    if (cmd.compare(0, 4, "!luz") == 0 && cmd.size() >= 4) return Reaction::luz;
    if (cmd.compare(0, 3, "!r1") == 0 && cmd.size() >= 3) return Reaction::r1;
    if (cmd.compare(0, 3, "!r0") == 0 && cmd.size() >= 3) return Reaction::r0;
    if (cmd == "!web") return Reaction::web;
    return Reaction::none;
}

Reaction expected_reaction(const std::uint8_t* p, std::size_t size) {
    if (size < 8 || p[7] == 0) return Reaction::none;
    std::string text;
    for (std::size_t i = 8; i < size && p[i] != 0; ++i) text += static_cast<char>(p[i]);
    const std::size_t bang = text.find('!');
    const std::size_t mark = text.find_first_of("^L");
    if (bang != std::string::npos && mark != std::string::npos && bang == mark + 2) {
        const Reaction first = word_at(text.substr(bang));
        if (first != Reaction::none) return first;
    }
    std::size_t start = p[7];
    if (start >= text.size()) return Reaction::none;
    const std::string escapes = "0123456789LGCJETBHSK";
    if (text[start] == '^' && start + 1 < text.size() && escapes.find(text[start + 1]) != std::string::npos) start += 2;
    return word_at(text.substr(start));
}

// Keeps every packet the reaction sends, as the bytes that would go out.
class KeptPackets final : public PacketSink {
public:
    std::vector<Packet> sent;

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override {
        FUZZ_CHECK(count > 0 && bytes[0] == count, "a packet of %zu bytes with Size %d", count, bytes[0]);
        sent.emplace_back(bytes, bytes + count);
        return 0;
    }
};

void expect_chat_line(const std::vector<Packet>& sent, const std::string& head, const char* value) {
    FUZZ_CHECK(!sent.empty(), "no chat line");
    const Packet& p = sent[0];
    FUZZ_CHECK(p.size() == 68 && p[1] == TYPE_MST && p[2] == 0 && p[3] == 0, "not an IS_MST of 68 bytes");
    const std::string want = (head + value).substr(0, 63);
    FUZZ_CHECK(std::memcmp(p.data() + 4, want.data(), want.size()) == 0 && p[4 + want.size()] == 0,
               "chat line differs from \"%s\"", want.c_str());
}

void expect_ids(const std::vector<Packet>& sent, std::size_t from, std::uint8_t type, std::uint8_t first_id,
                int count) {
    // ClickID is byte 4 of a button, byte 5 of a deletion.
    const std::size_t at = type == TYPE_BTN ? 4 : 5;
    for (int i = 0; i < count; ++i) {
        const Packet& p = sent[from + static_cast<std::size_t>(i)];
        FUZZ_CHECK(p[1] == type && p[at] == first_id + i, "packet %zu: type %d ClickID %d", from + i, p[1], p[at]);
    }
}

// A clock on which the light's pauses are counted and pass at once.
class CountingClock final : public Clock {
public:
    CountingClock(int& pauses, long& paused_ms) : pauses_(pauses), paused_ms_(paused_ms) {}
    std::chrono::milliseconds now() override { return std::chrono::milliseconds(paused_ms_); }
    void pause(std::chrono::milliseconds duration) override {
        ++pauses_;
        paused_ms_ += static_cast<long>(duration.count());
    }

private:
    int& pauses_;
    long& paused_ms_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || data[0] == 0) return 0;
    const std::size_t s = data[0];
    alignas(8) std::uint8_t packet[255];
    for (std::size_t i = 0; i < 255; ++i) packet[i] = i < size ? data[i] : 0;
    packet[1] = TYPE_MSO;

    KeptPackets kept;
    int pauses = 0;
    long paused_ms = 0;
    const int drawn = data[size - 1] * 97;
    CountingClock counting{pauses, paused_ms};
    const ConnectionTable connections;

    // As the packet loop does for type 11. A packet of one byte has no type
    // of its own and never reaches the handler.
    if (s >= 2) {
        HIDE_FROM_READS(packet + s, sizeof packet - s);
        handle_chat_message(PacketView{packet, s}, settings(), connections, kept, counting, [drawn] { return drawn; });
        SHOW_TO_READS(packet + s, sizeof packet - s);
    }

    const std::vector<Packet>& sent = kept.sent;
    const Reaction want = s >= 2 ? expected_reaction(packet, s) : Reaction::none;
    switch (want) {
    case Reaction::none:
        FUZZ_CHECK(sent.empty(), "%zu packets sent for a message that is no command", sent.size());
        break;
    case Reaction::fb:
        FUZZ_CHECK(sent.size() == 1, "!fb: %zu packets", sent.size());
        expect_chat_line(sent, "/msg ^3>> ^7Our facebook is: ^7", FACEBOOK);
        break;
    case Reaction::web:
        FUZZ_CHECK(sent.size() == 1, "!web: %zu packets", sent.size());
        expect_chat_line(sent, "/msg ^3>> ^7Web page: ^7", WEB);
        break;
    case Reaction::luz:
        FUZZ_CHECK(sent.size() == 28, "!luz: %zu packets", sent.size());
        expect_chat_line(sent, "/msg ", LIGHT);
        for (std::size_t i = 1; i <= 18; ++i) FUZZ_CHECK(sent[i][1] == TYPE_BTN, "light packet %zu", i);
        expect_ids(sent, 19, TYPE_BFN, 2, 9);
        FUZZ_CHECK(pauses == 5 && paused_ms >= 17301 && paused_ms <= 19000, "%d pauses, %ld ms", pauses, paused_ms);
        break;
    case Reaction::r1:
        FUZZ_CHECK(sent.size() == 5, "!r1: %zu packets", sent.size());
        expect_ids(sent, 0, TYPE_BTN, 10, 5);
        break;
    case Reaction::r0:
        FUZZ_CHECK(sent.size() == 5, "!r0: %zu packets", sent.size());
        expect_ids(sent, 0, TYPE_BFN, 10, 5);
        break;
    }
    if (want != Reaction::luz) FUZZ_CHECK(pauses == 0, "a pause without a light");
    return 0;
}
