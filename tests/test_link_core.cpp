// The link's rules in memory, on LinkCore: no socket, no clock, no console.
// The identification's bytes, the handshake (version reply, refusal, a first
// packet that is not the reply), framing, keep-alives and their answers,
// silence counted from the last byte with the last look before it is
// declared, and a second link that starts from nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "hex.h"
#include "link_core.h"
#include "program.h"

namespace {

using ms = std::chrono::milliseconds;
using Event = LinkCore::Event;
using std::chrono::seconds;

// The values run in this order: IName text, Admin text, prefix character, flags, interval in ms,
// the InSimVer byte, and whether a version reply is awaited. That last one is true here, so a core
// started with it has to pass the handshake before it hands out packets; LinkedCore copies it and
// turns that off.
const Identification PROGRAM_ID{"^3Tovek^7DEV", "", '!', ISF_MCI, 1000, 0, true};

// Copies what waits to be sent at this moment. It has to be called before sent(), which leaves
// outgoing_size() at 0.
std::string outgoing_hex(const LinkCore& core) {
    return to_hex(Bytes(core.outgoing(), core.outgoing() + core.outgoing_size()));
}

// Feeds `hex` at `now`, as one receive.
void feed(LinkCore& core, const std::string& hex, ms now = ms(0)) {
    // Plays the part of a socket receive: asks the core for its free space, writes straight into
    // it, then reports the count and the time. The time matters because silence is measured from
    // it. The size check must come before the memcpy, or a long piece would run past the core's
    // buffer; when it fails, only this helper returns and the calling test goes on without the
    // bytes.
    const Bytes bytes = from_hex(hex);
    const PacketReader::Space space = core.space();
    ASSERT_LE(bytes.size(), space.size);
    std::memcpy(space.at, bytes.data(), bytes.size());
    core.received(bytes.size(), now);
}

// The events up to the first need_bytes (included) or end, answering
// keep-alives as the link does: "keep-alive" words carry the answer's bytes.
std::vector<std::string> events_of(LinkCore& core, ms now = ms(0)) {
    std::vector<std::string> seen;
    // Bounds the loop, so a core that keeps producing events fails the test instead of hanging it.
    for (int i = 0; i < 50; ++i) {
        const Event e = core.next_event(now);
        switch (e) {
        case Event::packet:
            seen.push_back("packet " + to_hex(Bytes(core.packet().bytes, core.packet().bytes + core.packet().size)));
            continue;
        case Event::linked:
            seen.push_back("linked");
            continue;
        case Event::keep_alive:
            // The answer's bytes are read before sent() empties them; with the two swapped, the
            // word would carry no bytes.
            seen.push_back("keep-alive, answer " + outgoing_hex(core));
            core.sent();
            continue;
        case Event::need_bytes:
            seen.push_back("need bytes");
            // The stopping event is part of the list, so callers look at back() to tell "feed me
            // more" from an end.
            return seen;
        case Event::closed:
            seen.push_back("closed");
            return seen;
        case Event::refused:
            seen.push_back("refused");
            return seen;
        case Event::not_version:
            seen.push_back("not version");
            return seen;
        case Event::silent:
            seen.push_back("silent");
            return seen;
        case Event::unframeable:
            seen.push_back("unframeable");
            return seen;
        }
    }
    ADD_FAILURE() << "the core never asked for bytes";
    return seen;
}

// One identification and the 44 bytes it must become (0x2C, the Size byte). `wire` is grouped by
// field for reading; passing it through from_hex and to_hex drops the grouping before the
// comparison.
struct IsiCase {
    Identification id;
    const char* wire;
    const char* why;
};

TEST(LinkCoreIdentification, TheIsiBytes) {
    // Numbers of two bytes go low byte first: 1000 ms is 0x03E8 and stands as E8 03. Admin takes
    // bytes 12 to 27 and IName bytes 28 to 43, whatever the length of the texts.
    const IsiCase cases[] = {
        {PROGRAM_ID,
         "2C 01 01 00 0000 2000 00 21 E803 00000000000000000000000000000000 5E33546F76656B5E3744455600000000",
         "the program's own: ReqI 1, ISF_MCI, '!', 1000 ms; an empty password is 16 zero bytes, the 12-character "
         "name has four zero bytes"},
        {{"^3Tovek^7DEV", "0123456789abcdef", '!', ISF_MCI, 1000, 0, true},
         "2C 01 01 00 0000 2000 00 21 E803 30313233343536373839616263646566 5E33546F76656B5E3744455600000000",
         "a 16-character password fills Admin with no zero byte"},
        {{"ABCDEFGHIJKLMNOPQRST", "0123456789abcdefXYZ", '!', ISF_MCI, 1000, 0, true},
         "2C 01 01 00 0000 2000 00 21 E803 30313233343536373839616263646566 4142434445464748494A4B4C4D4E4F00",
         "longer texts are cut: 16 for Admin, 15 and a zero for IName"},
        {{"^3Tovek^7DEV", "", '!', ISF_MCI, 1000, 8, true},
         "2C 01 01 00 0000 2000 08 21 E803 00000000000000000000000000000000 5E33546F76656B5E3744455600000000",
         "a version asked for goes in byte 8, InSimVer"},
        {{"x", "", '!', ISF_MCI, 1000, 0, false},
         "2C 01 00 00 0000 2000 00 21 E803 00000000000000000000000000000000 78000000000000000000000000000000",
         "no version reply asked for: ReqI 0"},
    };
    for (const auto& c : cases) {
        LinkCore core(LINK_LIMITS);
        core.start(c.id, ms(0));
        EXPECT_EQ(outgoing_hex(core), to_hex(from_hex(c.wire))) << c.why;
        core.sent();
        EXPECT_EQ(core.outgoing_size(), 0u) << c.why;
    }
}

struct HandshakeCase {
    std::vector<const char*> pieces;  // fed one at a time whenever the core asks; "END" ends the stream
    std::vector<std::string> events;  // in order
    const char* why;
};

TEST(LinkCoreHandshake, VersionReplyRefusalAndOtherFirstPackets) {
    const HandshakeCase cases[] = {
        {{"14 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 09 00 00 00"}, {"need bytes", "linked", "need bytes"},
         "the version reply makes the link"},
        {{"04 03 07 00 14 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 09 00 00 00"},
         {"need bytes", "keep-alive, answer 04 03 00 00", "linked", "need bytes"},
         "a keep-alive before the reply is answered and passed over"},
        {{"0C 0B 00 00 01 02 01 03 61 62 00 00"}, {"need bytes", "not version"},
         "any other first packet ends the handshake"},
        {{"END"}, {"need bytes", "refused"}, "the simulator ending the stream before its reply refused us"},
        {{"14 02 01", "END"}, {"need bytes", "need bytes", "refused"}, "also in the middle of the reply"},
    };
    for (const auto& c : cases) {
        LinkCore core(LINK_LIMITS);
        core.start(PROGRAM_ID, ms(0));
        core.sent();
        std::vector<std::string> seen;
        std::size_t fed = 0;
        for (int round = 0; round < 10; ++round) {
            // Events are drained before each piece is fed, so every list starts with the "need
            // bytes" of an empty core. For "14 02 01" then "END": need bytes, three bytes fed,
            // need bytes, stream ended, refused.
            const auto events = events_of(core);
            seen.insert(seen.end(), events.begin(), events.end());
            // Stops at an event that ends the handshake, or when the core asks for more and the
            // pieces have run out.
            if (events.back() != "need bytes" || fed == c.pieces.size()) break;
            const std::string piece = c.pieces[fed++];
            if (piece == "END") {
                core.stream_ended();
            } else {
                feed(core, piece);
            }
        }
        EXPECT_EQ(seen, c.events) << c.why;
    }
}

// The reply's 8 bytes and the chat line's 12 add up to 20, exactly sizeof(IS_VER). A core that
// copied the full struct instead of Size bytes would find enough bytes there and fill the version
// with chat text; the expected 12 zero bytes catch that.
TEST(LinkCoreHandshake, VersionReplyIsReadNoFurtherThanItsSize) {
    LinkCore core(LINK_LIMITS);
    core.start(PROGRAM_ID, ms(0));
    // A reply of 8 bytes, "0.7F" and nothing more, with a chat line right
    // behind it: the chat line's bytes are not the reply's.
    feed(core, "08 02 01 00 30 2E 37 46 0C 0B 00 00 01 02 01 03 61 62 63 64");
    ASSERT_EQ(core.next_event(ms(0)), Event::linked);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&core.version());
    EXPECT_EQ(to_hex(Bytes(bytes, bytes + sizeof(IS_VER))), "08 02 01 00 30 2e 37 46 00 00 00 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(core.next_event(ms(0)), Event::packet) << "the chat line behind it is the first packet";
    EXPECT_EQ(core.packet_type(), TYPE_MSO);
}

// A linked core: identified at `now` without awaiting a reply, nothing to send.
struct LinkedCore {
    // Without an awaited reply the core hands out packets straight away and reports no "linked"
    // event. The identification is marked as sent, so nothing is outgoing when a test begins.
    explicit LinkedCore(ms now = ms(0)) {
        Identification id = PROGRAM_ID;
        id.await_version = false;
        core.start(id, now);
        core.sent();
    }
    LinkCore core{LINK_LIMITS};
};

struct FramingCase {
    std::vector<const char*> pieces;  // one receive each
    std::vector<std::string> events;
    const char* why;
};

// In the case of five pieces, the first four bring 1 + 1 + 4 + 1 = 7 of the 8 bytes, so each ends
// in "need bytes"; the fifth completes the packet. In the last case the fifth byte, 00, is taken
// as the Size of a next packet, which is why the good packet comes out first.
TEST(LinkCoreFraming, PacketsKeepAlivesAndEnds) {
    const FramingCase cases[] = {
        {{"0C 0B 00 00 01 02 01 03 61 62 00 00 04 12 00 03"},
         {"need bytes", "packet 0c 0b 00 00 01 02 01 03 61 62 00 00", "packet 04 12 00 03", "need bytes"},
         "two packets in one receive come out one by one, the second without asking for bytes"},
        {{"08", "0B", "00 00 61 62", "00", "00"},
         {"need bytes", "need bytes", "need bytes", "need bytes", "need bytes", "packet 08 0b 00 00 61 62 00 00",
          "need bytes"},
         "a packet in pieces comes out once all its Size bytes are there"},
        {{"04 03 00 00 04 03 07 00 04 03 00 02"},
         {"need bytes", "keep-alive, answer 04 03 00 00", "keep-alive, answer 04 03 00 00", "packet 04 03 00 02",
          "need bytes"},
         "keep-alives are answered whatever their ReqI and never handed out; a tiny of SubT 2 is a packet"},
        {{"00 0B"}, {"need bytes", "unframeable"}, "a Size of 0 cannot be cut"},
        {{"04 12 00 03 00"}, {"need bytes", "packet 04 12 00 03", "unframeable"}, "nor behind a good packet"},
    };
    for (const auto& c : cases) {
        LinkedCore linked;
        LinkCore& core = linked.core;
        // Asked once before anything is fed, which gives each expected list its leading "need
        // bytes".
        std::vector<std::string> seen = events_of(core);
        for (const char* piece : c.pieces) {
            feed(core, piece);
            const auto events = events_of(core);
            seen.insert(seen.end(), events.begin(), events.end());
            if (events.back() != "need bytes") break;
        }
        EXPECT_EQ(seen, c.events) << c.why;
    }
}

TEST(LinkCoreFraming, AKeepAliveNeverBecomesTheCurrentPacket) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    feed(core, "0C 0B 00 00 01 02 01 03 61 62 00 00 04 03 00 00");
    ASSERT_EQ(core.next_event(ms(0)), Event::packet);
    // sent() is not called after this event, so the checks below hold while the answer is still
    // outgoing.
    ASSERT_EQ(core.next_event(ms(0)), Event::keep_alive);
    // The answer may never go out (a broken link): the chat line stays current.
    EXPECT_EQ(core.packet_type(), TYPE_MSO);
    EXPECT_EQ(core.packet().size, 12u);
}

TEST(LinkCoreEnds, TheStreamsEndAndAnEndedLinkStaysEnded) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    feed(core, "04 12 00 03");
    core.stream_ended();
    EXPECT_EQ(events_of(core), (std::vector<std::string>{"packet 04 12 00 03", "closed"}))
        << "what came before the end is handed out first";
    // events_of stopped at the first "closed"; asking again shows that the end is lasting and not
    // reported just once.
    EXPECT_EQ(core.next_event(ms(0)), Event::closed);
    EXPECT_EQ(core.packet_type(), 0x12) << "the packet handed out before stays current";
}

TEST(LinkCoreSilence, WaitsOf5sThenWhatIsLeftThenALastLook) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    std::vector<ms> offered;
    ms now{0};
    for (int i = 0; i < 20; ++i) {
        // Each round is a wait that runs its full length and finds nothing: the clock moves on by
        // the offered limit and the core is told. Fourteen rounds reach 70 s, the fifteenth is
        // offered 0 ms, and the sixteenth call returns silent. Should silence never come,
        // `offered` would hold 20 entries and fail the comparison below.
        const Event e = core.next_event(now);
        if (e != Event::need_bytes) {
            EXPECT_EQ(e, Event::silent);
            break;
        }
        offered.push_back(core.wait_limit());
        now += core.wait_limit();
        core.nothing_received();
    }
    std::vector<ms> want(14, ms(5000));
    want.push_back(ms(0));
    EXPECT_EQ(offered, want) << "fourteen waits of 5 s, then one look with nothing left";
    EXPECT_EQ(now, seconds(70));
}

TEST(LinkCoreSilence, CountedFromTheLastByteAndNeverDeclaredWithoutALastLook) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    // 67 s are left at this point, but a single wait is capped at 5 s.
    ASSERT_EQ(core.next_event(seconds(3)), Event::need_bytes);
    EXPECT_EQ(core.wait_limit(), seconds(5));
    feed(core, "08", seconds(40));  // one byte of a packet that never becomes whole
    ASSERT_EQ(core.next_event(seconds(107)), Event::need_bytes);
    EXPECT_EQ(core.wait_limit(), seconds(3)) << "70 s from the byte at 40 s: 3 s are left at 107 s";
    ASSERT_EQ(core.next_event(seconds(200)), Event::need_bytes) << "long past the limit, the socket is looked at first";
    EXPECT_EQ(core.wait_limit(), ms(0));
    // These seven bytes complete the packet begun by the 08 at 40 s, and their arrival moves the
    // limit to 270 s.
    feed(core, "0B 00 00 61 62 00 00", seconds(200));
    EXPECT_EQ(core.next_event(seconds(200)), Event::packet) << "bytes found by the last look count";
    ASSERT_EQ(core.next_event(seconds(269)), Event::need_bytes);
    EXPECT_EQ(core.wait_limit(), seconds(1)) << "and start the silence again";
    core.nothing_received();
    ASSERT_EQ(core.next_event(seconds(270)), Event::need_bytes)
        << "a wait that had time left ended empty: no silence yet";
    EXPECT_EQ(core.wait_limit(), ms(0));
    // This time the empty wait had a limit of 0, so it was the last look and silence may follow.
    core.nothing_received();
    EXPECT_EQ(core.next_event(seconds(270)), Event::silent);
}

TEST(LinkCoreStart, ASecondLinkStartsFromNothing) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    // The three trailing bytes announce a packet of 8. If they survived into the next link, they
    // would swallow the first five bytes of its version reply and make a packet of type 0B, which
    // ends a handshake as "not version".
    feed(core, "0C 0B 00 00 01 02 01 03 61 62 00 00 08 0B 00");  // a packet and part of another
    ASSERT_EQ(core.next_event(ms(0)), Event::packet);
    core.stream_ended();
    ASSERT_EQ(core.next_event(ms(0)), Event::closed);

    core.start(PROGRAM_ID, seconds(100));
    EXPECT_EQ(core.outgoing_size(), sizeof(IS_ISI)) << "a new identification to send";
    core.sent();
    EXPECT_EQ(core.packet_type(), 0) << "no packet of the old link is current";
    ASSERT_EQ(core.next_event(seconds(100)), Event::need_bytes) << "the old link's end is forgotten";
    // The silence is counted from the new start at 100 s. Counted from the old link's bytes at 0
    // s, the limit would be long past and the wait 0.
    EXPECT_EQ(core.wait_limit(), seconds(5));
    feed(core, "14 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 09 00 00 00", seconds(100));
    EXPECT_EQ(core.next_event(seconds(100)), Event::linked) << "the old link's part of a packet is gone";
}

}  // namespace
