// The reaction times' referee fed a run of the simulator's packets of every
// size and content, as the packet loop hands them: IS_NPL, IS_PLL, IS_CPR,
// IS_TOC, IS_CSC and IS_SMALL (SMALL_RTP among them), between lights begun
// as "!luz" begins them. No socket, no clock.
//
// Input, a run of steps until it ends:
// - a byte B. B % 8 == 0: a light begins. Otherwise a packet follows: a
//   byte S, its Size (0 is taken as 1: the framing never hands out an empty
//   packet), then S bytes of it (zero where the input is shorter). Its type
//   is IS_NPL, IS_PLL, IS_CPR, IS_TOC, IS_CSC or IS_SMALL by (B / 8) % 6, so
//   that every step is one the referee reads; with B odd its ReqI is one of
//   the requests of the lights begun so far, chosen by its byte 2, so that
//   replies of every size and content reach the lights.
//
// Each packet lies in a 255-byte buffer whose bytes past its Size are
// poisoned while the referee reads (with AddressSanitizer): any read past
// the packet stops the run. Checked: each light's ReqIs are not 0, differ,
// and differ from the light's before; every packet the referee writes is a
// whole IS_MST (68 bytes, 44 0D 00 00) whose text is one of its three lines
// and is followed by zero bytes only (no byte left unset); at most 8 lines
// follow one packet, and "no car" stands alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "read_guard.h"
#include "packets.h"
#include "reaction_referee.h"

namespace {

using Packet = std::vector<std::uint8_t>;

class KeptPackets final : public PacketSink {
public:
    std::vector<Packet> sent;

private:
    int send_bytes(const unsigned char* bytes, std::size_t count) override {
        sent.emplace_back(bytes, bytes + count);
        return 0;
    }
};

constexpr std::uint8_t TYPES[] = {TYPE_NPL, TYPE_PLL, TYPE_CPR, TYPE_TOC, TYPE_CSC, TYPE_SMALL};

bool starts_with(const char* text, const char* head) { return std::strncmp(text, head, std::strlen(head)) == 0; }

void expect_result_line(const Packet& p, std::size_t lines_in_packet) {
    FUZZ_CHECK(p.size() == 68, "a line of %zu bytes", p.size());
    FUZZ_CHECK(p[0] == 68 && p[1] == TYPE_MST && p[2] == 0 && p[3] == 0, "header %02x %02x %02x %02x", p[0], p[1],
               p[2], p[3]);
    std::size_t end = 4;
    while (end < 68 && p[end] != 0) ++end;
    FUZZ_CHECK(end < 68, "Msg without its zero byte");
    for (std::size_t i = end; i < 68; ++i) FUZZ_CHECK(p[i] == 0, "byte %zu after the text is %02x", i, p[i]);
    const char* text = reinterpret_cast<const char*>(p.data() + 4);
    const bool no_car = std::strcmp(text, "/msg ^7No car moved off at the light") == 0;
    FUZZ_CHECK(no_car || starts_with(text, "/msg ^1Jump start: ^7") || starts_with(text, "/msg ^7Reaction: ^2"),
               "an unknown line: %s", text);
    FUZZ_CHECK(!no_car || lines_in_packet == 1, "no car among %zu lines", lines_in_packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReactionReferee referee;
    referee.set_insim_version(size > 0 ? data[size - 1] : 0);
    std::vector<LightRequests> lights;
    KeptPackets kept;
    alignas(8) std::uint8_t packet[255];
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t step = data[at++];
        if (step % 8 == 0) {
            const LightRequests r = referee.begin_light();
            FUZZ_CHECK(r.red != 0 && r.green != 0 && r.end != 0, "a ReqI of 0");
            FUZZ_CHECK(r.red != r.green && r.green != r.end && r.red != r.end, "two requests alike");
            if (!lights.empty()) {
                const LightRequests& b = lights.back();
                for (std::uint8_t earlier : {b.red, b.green, b.end}) {
                    FUZZ_CHECK(r.red != earlier && r.green != earlier && r.end != earlier, "the light before's ReqI");
                }
            }
            lights.push_back(r);
            continue;
        }
        std::size_t s = at < size ? data[at++] : 1;
        if (s == 0) s = 1;
        for (std::size_t i = 0; i < sizeof packet; ++i) packet[i] = at + i < size && i < s ? data[at + i] : 0;
        at += s;
        packet[0] = static_cast<std::uint8_t>(s);
        if (s >= 2) packet[1] = TYPES[(step / 8) % 6];
        if (s >= 3 && (step & 1) != 0 && !lights.empty()) {
            const LightRequests& r = lights[packet[2] % lights.size()];
            const std::uint8_t which = packet[2] / 8 % 3;
            packet[2] = which == 0 ? r.red : which == 1 ? r.green : r.end;
        }
        const std::size_t before = kept.sent.size();
        HIDE_FROM_READS(packet + s, sizeof packet - s);
        referee.read(PacketView{packet, s}, kept);
        SHOW_TO_READS(packet + s, sizeof packet - s);
        const std::size_t lines = kept.sent.size() - before;
        FUZZ_CHECK(lines <= REACTION_LINES_MAX, "%zu lines after one packet", lines);
        FUZZ_CHECK(lines == 0 || (packet[1] == TYPE_SMALL && s >= 8), "lines after a packet of type %u, size %zu",
                   packet[1], s);
        for (std::size_t i = before; i < kept.sent.size(); ++i) expect_result_line(kept.sent[i], lines);
    }
    return 0;
}
