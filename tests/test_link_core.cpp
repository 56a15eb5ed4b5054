// The link's rules in memory, on LinkCore: no socket, no clock, no console.
// The identification's bytes, the handshake (version reply, refusal, a first
// packet that is not the reply, and the unit Size counts in), framing in
// bytes and in 4-byte units, keep-alives and their answers, every packet the
// add-on sends rewritten in the unit, silence counted from the last byte up
// to the deadline the core names, with the last look before it is declared,
// and a second link that starts from nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "hex.h"
#include "link_core.h"
#include "program.h"

namespace {

using ms = std::chrono::milliseconds;
using Step = LinkCore::Step;
using std::chrono::seconds;

// The fields in order are name, password, prefix, flags, interval in ms, asked-for version and
// whether to wait for a version reply. With the last one true, a link is made only once the reply
// has come, so each test that uses this record as it stands must feed one before it can expect
// Step::linked.
const Identification PROGRAM_ID{"^3Tovek^7DEV", "", '!', ISF_MCI, 1000, 0, true};

// Size 0x14 is 20 and counts bytes. In the second reply Size 5 stands for the same length, 5 * 4 =
// 20. Both are 20 bytes long on the wire, so only the first byte tells the core which unit the
// simulator counts in.
const char* const VER_BYTES = "14 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 09 00 00 00";
// The same reply from a simulator that counts Size in 4-byte units.
const char* const VER_FOURS = "05 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 00 00 0A 00";

// Reads p.size bytes from the view at once and keeps nothing of it. A view with no packet has a
// null pointer, which steps_of checks for before it calls this.
std::string hex_of(const PacketView& p) { return to_hex(Bytes(p.bytes, p.bytes + p.size)); }

// Feeds `hex` at `now`, as one receive.
void feed(LinkCore& core, const std::string& hex, ms now = ms(0)) {
    // The ASSERT below may stand here only because feed returns void. When it fails it leaves feed
    // alone, not the test that called it, and the core is then told of no bytes at all.
    const Bytes bytes = from_hex(hex);
    const PacketReader::Space space = core.space();
    ASSERT_LE(bytes.size(), space.size);
    // The bytes go straight into the room the core offers, as a socket read would put them there.
    // They count only once received() names their number, and the time given with it is the one
    // the silence is counted from.
    std::memcpy(space.at, bytes.data(), bytes.size());
    core.received(bytes.size(), now);
}

// Gives the word that ends a list of expected steps. Faults that no list names, such as
// send_stalled and receive_failed, come out as "other"; the tests for those compare the enum value
// itself.
const char* fault_name(LinkFault f) {
    switch (f) {
    case LinkFault::closed: return "closed";
    case LinkFault::identification_refused: return "refused";
    case LinkFault::not_version: return "not version";
    case LinkFault::silence: return "silent";
    case LinkFault::unframeable: return "unframeable";
    case LinkFault::no_link: return "no link";
    case LinkFault::send_failed: return "send failed";
    default: return "other";
    }
}

// The steps up to the first receive (included) or end, sending what is
// queued as a driver does: "send" words carry the bytes that go out.
std::vector<std::string> steps_of(LinkCore& core, ms now = ms(0)) {
    std::vector<std::string> seen;
    // The bound turns a core that never asks for bytes and never ends into a failed test instead
    // of a hang. The longest lists here need only a few rounds. Each "continue" below belongs to
    // this loop, not to the switch.
    for (int i = 0; i < 50; ++i) {
        switch (core.step(now)) {
        case Step::packet:
            // A packet step can come with no current packet, when a Size of 1 byte leaves no room
            // for a type. Such a view has no bytes to print, so it gets a word of its own.
            seen.push_back(core.packet().bytes != nullptr ? "packet " + hex_of(core.packet()) : "packet (none)");
            continue;
        case Step::linked:
            seen.push_back("linked");
            continue;
        case Step::send:
            // queued() shows only the packet at the front, and sent() with no arguments takes it
            // off whole. The view is therefore asked for again after each one, until a size of 0
            // says the queue is empty.
            for (PacketView out = core.queued(); out.size > 0; out = core.queued()) {
                seen.push_back("send " + hex_of(out));
                core.sent();
            }
            continue;
        case Step::receive:
            // Without new bytes the core would ask the same again, so the walk stops here and the
            // caller decides what to feed.
            seen.push_back("receive");
            return seen;
        case Step::ended:
            seen.push_back(fault_name(core.fault()));
            return seen;
        }
    }
    ADD_FAILURE() << "the core never asked for bytes";
    return seen;
}

// Feeds `pieces` one at a time whenever the core asks ("END": the stream
// ends), and gives every step on the way.
std::vector<std::string> run_stream(LinkCore& core, const std::vector<const char*>& pieces) {
    // The steps before the first piece are kept too: on a fresh core that is the identification
    // going out and the first request for bytes. Everything happens at 0 ms, so no deadline plays
    // a part in these streams.
    std::vector<std::string> seen = steps_of(core);
    for (const char* piece : pieces) {
        // Once the link has ended, the last word is a fault and the remaining pieces are not fed.
        // A list that expects more steps than that then fails on the comparison.
        if (seen.back() != "receive") break;
        if (std::string(piece) == "END") {
            // The driver reports the same fault whatever the state of the link, and the core gives
            // it its meaning: before the version reply it comes out as "refused", on a made link
            // as "closed".
            core.end(LinkFault::closed);
        } else {
            feed(core, piece);
        }
        const auto steps = steps_of(core);
        seen.insert(seen.end(), steps.begin(), steps.end());
    }
    return seen;
}

// One identification and the bytes it must become. The wire text is grouped for reading; the test
// passes it through from_hex and to_hex, so blanks and letter case make no difference.
struct IsiCase {
    Identification id;
    const char* wire;
    const char* why;
};

TEST(LinkCoreIdentification, TheIsiIsQueuedFirstInBytes) {
    // Numbers of two bytes go out low byte first: the interval 1000 is 0x03E8 and stands as E8 03,
    // and ISF_MCI stands as 20 00. In the third case the 20 letters of the name are cut to the 15
    // up to 4F, and the closing zero takes the 16th place.
    const IsiCase cases[] = {
        {PROGRAM_ID,
         "2C 01 01 00 0000 2000 00 21 E803 00000000000000000000000000000000 5E33546F76656B5E3744455600000000",
         "the program's own: ReqI 1, ISF_MCI, '!', 1000 ms; an empty password is 16 zero bytes, the 12-character "
         "name has four zero bytes; Size 44 in bytes, the unit is not known yet"},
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
        ASSERT_EQ(core.step(ms(0)), Step::send) << c.why << ": the identification goes before anything";
        EXPECT_EQ(hex_of(core.queued()), to_hex(from_hex(c.wire))) << c.why;
        core.sent();
        EXPECT_EQ(core.queued().size, 0u) << c.why;
    }
}

// A stream as the driver would receive it, and the words steps_of gives for it. The first
// "receive" comes before any piece is fed; after that each piece adds one more, unless it ends the
// link.
struct StreamCase {
    std::vector<const char*> pieces;  // one receive each; "END" ends the stream
    std::vector<std::string> steps;   // in order
    const char* why;
};

TEST(LinkCoreHandshake, VersionReplyItsUnitRefusalAndOtherFirstPackets) {
    // The 44 bytes of PROGRAM_ID's identification as to_hex writes them, in lower case with single
    // blanks. It opens each list below because the core sends it before it asks for the first
    // byte.
    const std::string isi = "send 2c 01 01 00 00 00 20 00 00 21 e8 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 00 5e 33 54 6f 76 65 6b 5e 37 44 45 56 00 00 00 00";
    // The reply gives the step "linked" and no "packet" step after it. In the case fed in three
    // pieces, the first two give one "receive" each, and the third completes the 20 bytes and
    // links. A keep-alive of Size 1 fixes the unit before the reply: the Size 2 that follows is 2
    // * 4 = 8 bytes, whole but too short for a version reply.
    const StreamCase cases[] = {
        {{VER_BYTES}, {isi, "receive", "linked", "receive"}, "the version reply of Size 20 makes the link"},
        {{"04 03 07 00", VER_BYTES}, {isi, "receive", "send 04 03 00 00", "receive", "linked", "receive"},
         "a keep-alive before the reply is answered and passed over"},
        {{VER_FOURS}, {isi, "receive", "linked", "receive"}, "a reply of Size 5 is 20 bytes in 4-byte units"},
        {{"05", "02 01 00 30 2E 37 46 00 00 00 00 00 00", "00 00 00 00 0A 00"},
         {isi, "receive", "receive", "receive", "linked", "receive"},
         "its first byte alone does not tell the unit yet; then it comes in pieces"},
        {{"01 03 00 00", VER_FOURS}, {isi, "receive", "send 01 03 00 00", "receive", "linked", "receive"},
         "a keep-alive of Size 1 before the reply counts in 4-byte units: answered with Size 1"},
        {{"0C 0B 00 00 01 02 01 03 61 62 00 00"}, {isi, "receive", "not version"},
         "any other first packet ends the handshake"},
        {{"08 02 01 00 30 2E 37 46"}, {isi, "receive", "not version"}, "a reply of Size 8 is refused"},
        {{"01 03 00 00", "02 02 01 00 30 2E 37 46"}, {isi, "receive", "send 01 03 00 00", "receive", "not version"},
         "and so is one of Size 2 in 4-byte units (8 bytes)"},
        {{"01 03 00 00", "00"}, {isi, "receive", "send 01 03 00 00", "receive", "unframeable"},
         "once a keep-alive said 4-byte units, a lone Size 0 before the reply is refused at once"},
        {{"END"}, {isi, "receive", "refused"}, "the simulator ending the stream before its reply refused us"},
        {{"14 02 01", "END"}, {isi, "receive", "receive", "refused"}, "also in the middle of the reply"},
    };
    for (const auto& c : cases) {
        LinkCore core(LINK_LIMITS);
        core.start(PROGRAM_ID, ms(0));
        EXPECT_EQ(run_stream(core, c.pieces), c.steps) << c.why;
    }
}

// Shows the record byte by byte as it lies in memory, so a field left over from an earlier link
// would be seen wherever it stands.
std::string version_hex(const LinkCore& core) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&core.version());
    return to_hex(Bytes(bytes, bytes + sizeof(IS_VER)));
}

// The version record is the reply of this link, or nothing: a second link
// forgets the first one's, and a reply of the wrong Size leaves it empty.
TEST(LinkCoreHandshake, TheVersionRecordHoldsThisLinksReplyOrNothing) {
    // One core goes through three links in a row. start() is called again without end() before it,
    // so start() alone has to clear the record.
    LinkCore core(LINK_LIMITS);
    core.start(PROGRAM_ID, ms(0));
    // The identification must be taken off the queue first; while it waits there, step() answers
    // send and not linked.
    core.sent();
    feed(core, VER_BYTES);
    ASSERT_EQ(core.step(ms(0)), Step::linked);
    EXPECT_EQ(version_hex(core), "14 02 01 00 30 2e 37 46 00 00 00 00 00 00 00 00 09 00 00 00");

    core.start(PROGRAM_ID, seconds(1));
    EXPECT_EQ(version_hex(core), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")
        << "nothing of the first link's reply";
    core.sent();
    // A reply of 8 bytes, "0.7G" and nothing more, with a chat line behind it.
    feed(core, "08 02 01 00 30 2E 37 47 0C 0B 00 00 01 02 01 03 61 62 63 64", seconds(1));
    // The 8 bytes of the reply and the 12 of the chat line make exactly 20, the size of the
    // record. A core that copied a full record without looking at Size would find enough bytes and
    // fill the rest with the chat line.
    ASSERT_EQ(core.step(seconds(1)), Step::ended);
    EXPECT_EQ(core.fault(), LinkFault::not_version);
    EXPECT_EQ(version_hex(core), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")
        << "a short reply is refused and copied nowhere";

    core.start(PROGRAM_ID, seconds(2));
    core.sent();
    feed(core, VER_FOURS, seconds(2));
    ASSERT_EQ(core.step(seconds(2)), Step::linked);
    EXPECT_EQ(version_hex(core), "05 02 01 00 30 2e 37 46 00 00 00 00 00 00 00 00 00 00 0a 00")
        << "a reply in 4-byte units is copied as it came";
    // The view's size is in bytes whatever the unit, although the packet's own first byte says 5.
    EXPECT_EQ(core.packet().size, 20u) << "and is the current packet, 20 bytes";
}

// A linked core: identified without awaiting a reply, nothing queued, in
// bytes, or in 4-byte units as a simulator that said so in its reply.
struct LinkedCore {
    // With await_version false the link stands as soon as the identification is out, and Size
    // counts bytes. The 4-byte unit can be learned only from the simulator, so that variant goes
    // through a real reply and uses up the linked step here. Either way the next step a test sees
    // is receive. EXPECT is used because ASSERT cannot stand in a constructor.
    explicit LinkedCore(bool in_fours = false) {
        Identification id = PROGRAM_ID;
        id.await_version = in_fours;
        core.start(id, ms(0));
        core.sent();
        if (in_fours) {
            feed(core, VER_FOURS);
            EXPECT_EQ(core.step(ms(0)), Step::linked);
        }
    }
    // Its initializer runs before the constructor's body, though it is written below it, so the
    // core exists when start() is called.
    LinkCore core{LINK_LIMITS};
};

TEST(LinkCoreFraming, PacketsKeepAlivesAndEndsInBytes) {
    // In the case "01 0C 0B 09 05" the Size of 1 takes one byte. The next packet then begins at 0C
    // and wants 12 bytes, of which 4 are there, so the core asks for more. In "06 03 00 00 AA BB
    // 03 03 00" the keep-alive takes six bytes, and the last three are a packet of type 3 that is
    // handed out.
    const StreamCase cases[] = {
        {{"0C 0B 00 00 01 02 01 03 61 62 00 00 04 12 00 03"},
         {"receive", "packet 0c 0b 00 00 01 02 01 03 61 62 00 00", "packet 04 12 00 03", "receive"},
         "two packets in one receive come out one by one, the second without asking for bytes"},
        {{"08", "0B", "00 00 61 62", "00", "00"},
         {"receive", "receive", "receive", "receive", "receive", "packet 08 0b 00 00 61 62 00 00", "receive"},
         "a packet in pieces comes out once all its Size bytes are there"},
        {{"04 03 00 00 04 03 07 00 04 03 00 02"},
         {"receive", "send 04 03 00 00", "send 04 03 00 00", "packet 04 03 00 02", "receive"},
         "keep-alives are answered whatever their ReqI and never handed out; a tiny of SubT 2 is a packet"},
        {{"04 03 00", "00"}, {"receive", "receive", "send 04 03 00 00", "receive"},
         "a keep-alive is answered only once it is whole"},
        {{"06 03 00 00 AA BB 03 03 00"}, {"receive", "send 04 03 00 00", "packet 03 03 00", "receive"},
         "a keep-alive longer than 4 bytes is one too; 3 bytes are too short to be one"},
        {{"02 12 0B 09"}, {"receive", "packet 02 12", "receive"}, "a packet shorter than the header keeps its type"},
        {{"01 0C 0B 09 05"}, {"receive", "packet (none)", "receive"},
         "one byte: type 0, so no packet is current; the 0C after it is not its type"},
        {{"00 0B"}, {"receive", "unframeable"}, "a Size of 0 cannot be cut"},
        {{"04 12 00 03 00"}, {"receive", "packet 04 12 00 03", "unframeable"}, "nor behind a good packet"},
        {{"04 12 00 03", "END"}, {"receive", "packet 04 12 00 03", "receive", "closed"}, "the end of the stream"},
    };
    for (const auto& c : cases) {
        // Each case needs a link of its own: some of them end it, and an ended link takes no more
        // packets.
        LinkedCore linked;
        EXPECT_EQ(run_stream(linked.core, c.pieces), c.steps) << c.why;
    }
}

TEST(LinkCoreFraming, PacketsKeepAlivesAndEndsInFourByteUnits) {
    // In the second case the pieces bring 1 + 4 + 5 + 1 = 11 bytes, and the first byte of the last
    // piece is the twelfth. Its other two, "02 12", begin a packet of 2 * 4 = 8 bytes, so after
    // handing out the first one the core asks again.
    const StreamCase cases[] = {
        {{"03 0B 00 00 01 02 01 03 61 62 00 00 01 12 00 03"},
         {"receive", "packet 03 0b 00 00 01 02 01 03 61 62 00 00", "packet 01 12 00 03", "receive"},
         "Size 3 is 12 bytes, Size 1 is 4"},
        {{"03", "0B 00 00 01", "02 01 03 61 62", "00", "00 02 12"},
         {"receive", "receive", "receive", "receive", "receive", "packet 03 0b 00 00 01 02 01 03 61 62 00 00",
          "receive"},
         "fed in pieces, the packet comes out once its 12 bytes are there"},
        {{"01 03 00 00 01 03 07 00 01 03 00 02"},
         {"receive", "send 01 03 00 00", "send 01 03 00 00", "packet 01 03 00 02", "receive"},
         "keep-alives are answered with Size 1 too"},
        {{"00 0B 00 00"}, {"receive", "unframeable"}, "a Size of 0 cannot be cut in 4-byte units either"},
        {{"01 12 00 03 00"}, {"receive", "packet 01 12 00 03", "unframeable"}, "nor behind a good packet"},
    };
    for (const auto& c : cases) {
        LinkedCore linked(true);
        EXPECT_EQ(run_stream(linked.core, c.pieces), c.steps) << c.why;
    }
}

TEST(LinkCoreFraming, TheLargestPacketsOfFourByteUnitsFitWhateverThePieces) {
    LinkedCore linked(true);
    LinkCore& core = linked.core;
    // Three packets of Size 255 (1020 bytes), type 38, fed in pieces of up
    // to 700 bytes, as much as the room offered takes.
    Bytes stream;
    // Each packet is filled with its own number, 1 to 3, before Size and type are written over the
    // first two bytes. Its last byte, at 1019, then shows that the right packet came out and was
    // not shifted. The stream is 3 * 1020 = 3060 bytes.
    for (int i = 0; i < 3; ++i) {
        Bytes p(1020, static_cast<unsigned char>(i + 1));
        p[0] = 0xFF;
        p[1] = 38;
        stream.insert(stream.end(), p.begin(), p.end());
    }
    std::size_t fed = 0;
    int handed_out = 0;
    for (int i = 0; i < 50 && handed_out < 3; ++i) {
        const Step step = core.step(ms(0));
        if (step == Step::packet) {
            EXPECT_EQ(core.packet().size, 1020u);
            EXPECT_EQ(core.packet().bytes[1019], handed_out + 1) << "packet " << handed_out + 1;
            ++handed_out;
            continue;
        }
        ASSERT_EQ(step, Step::receive);
        const PacketReader::Space space = core.space();
        // With no room left and the packet still incomplete, the core would ask for bytes that
        // nobody could give it, and the link would stand still. Room taken by packets already
        // handed out must therefore become free again.
        ASSERT_GT(space.size, 0u) << "room for more while a packet is incomplete";
        // Takes the smallest of 700, what is left of the stream and the room offered, so a piece
        // often ends in the middle of a packet and never runs past the buffer.
        const std::size_t n = std::min<std::size_t>({700, stream.size() - fed, space.size});
        std::memcpy(space.at, stream.data() + fed, n);
        core.received(n, ms(0));
        fed += n;
    }
    EXPECT_EQ(handed_out, 3);
}

struct SendCase {
    const char* record;  // as the add-on builds it, Size in bytes
    const char* wire;    // what goes out in 4-byte units
    const char* why;
};

// Between record and wire only the first byte differs, for example 68 / 4 = 17, written 11. The
// rest of each packet must go out untouched.
TEST(LinkCoreSending, EveryPacketTheAddOnSendsGoesOutInFourByteUnits) {
    const SendCase cases[] = {
        {"2C 01 01 00 0000 2000 00 21 E803 00000000000000000000000000000000 5E33546F76656B5E3744455600000000",
         "0B 01 01 00 0000 2000 00 21 E803 00000000000000000000000000000000 5E33546F76656B5E3744455600000000",
         "IS_ISI: 44 bytes are Size 11"},
        {"04 03 00 02", "01 03 00 02", "IS_TINY (the close request): 4 bytes are Size 1"},
        // "/msg hi" and 57 zero bytes of Msg.
        {"44 0D 00 00 2F 6D 73 67 20 68 69 00 00000000000000000000000000000000 00000000000000000000000000000000"
         " 00000000000000000000000000000000 0000000000000000",
         "11 0D 00 00 2F 6D 73 67 20 68 69 00 00000000000000000000000000000000 00000000000000000000000000000000"
         " 00000000000000000000000000000000 0000000000000000",
         "IS_MST: 68 bytes are Size 17"},
        {"08 2A 01 00 FF 0A 00 00", "02 2A 01 00 FF 0A 00 00", "IS_BFN: 8 bytes are Size 2"},
        {"10 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00", "04 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00",
         "IS_BTN, 12 bytes and a 3-character text in 4: Size 4"},
        {"10 0E 00 00 FF 00 00 00 2F 68 69 00 00 00 00 00", "04 0E 00 00 FF 00 00 00 2F 68 69 00 00 00 00 00",
         "IS_MTC (type 14), 8 bytes and a text in 8: Size 4"},
        {"08 3C 00 00 04 00 00 00", "02 3C 00 00 04 00 00 00", "IS_OCO: 8 bytes are Size 2"},
    };
    for (const auto& c : cases) {
        LinkedCore linked(true);
        const Bytes record = from_hex(c.record);
        ASSERT_TRUE(linked.core.queue(record.data(), record.size(), ms(0))) << c.why;
        EXPECT_EQ(hex_of(linked.core.queued()), to_hex(from_hex(c.wire))) << c.why;
        // The Size is rewritten in the queue's own copy. Code that builds a record once may queue
        // it again, and a changed Size would be divided a second time.
        EXPECT_EQ(to_hex(record), to_hex(from_hex(c.record))) << c.why << ": the add-on's record is not changed";
    }
    LinkedCore in_bytes;
    const Bytes mst = from_hex("08 2A 01 00 FF 0A 00 00");
    ASSERT_TRUE(in_bytes.core.queue(mst.data(), mst.size(), ms(0)));
    EXPECT_EQ(hex_of(in_bytes.core.queued()), "08 2a 01 00 ff 0a 00 00") << "in bytes, byte for byte";
}

TEST(LinkCoreSending, TheQueueSendsInOrderAndRefusesWhatItCannotSend) {
    LinkedCore linked(true);
    LinkCore& core = linked.core;
    const Bytes six = from_hex("06 03 00 00 00 00");
    // 6 / 4 is no whole number, so no Size could name this length, and cutting or filling the
    // packet would put the stream out of step. The refusal must leave the queue empty, as the
    // check of queued() shows.
    EXPECT_FALSE(core.queue(six.data(), six.size(), ms(0))) << "6 bytes are no whole number of 4-byte units";
    EXPECT_FALSE(core.queue(six.data(), 0, ms(0))) << "nothing to send";
    EXPECT_EQ(core.queued().size, 0u);
    const Bytes bfn = from_hex("08 2A 01 00 FF 0A 00 00");
    // Counts what a queue of unknown length accepts. The limit of 100 ends the loop for a queue
    // that would never refuse.
    int queued = 0;
    while (core.queue(bfn.data(), bfn.size(), ms(0)) && queued < 100) ++queued;
    EXPECT_GT(queued, 1) << "more than one packet waits";
    EXPECT_LT(queued, 100) << "a fixed queue is full at some point";
    EXPECT_TRUE(core.queue_close(ms(0)) == false) << "a full queue takes no close request";
    for (int i = 0; i < queued; ++i) {
        EXPECT_EQ(hex_of(core.queued()), "02 2a 01 00 ff 0a 00 00") << i;
        core.sent();
    }
    // As many packets were taken off as were accepted, so the refused ones left nothing behind.
    EXPECT_EQ(core.queued().size, 0u);
    ASSERT_TRUE(core.queue_close(ms(0))) << "room again once sent";
    EXPECT_EQ(hex_of(core.queued()), "01 03 00 02") << "the close request, Size 1";
}

// A send's silence: from the moment a packet goes into the empty queue, and
// again from each byte that goes out, the simulator has the silence limit
// to take a byte. The driver says what went out and when, and tells the
// core when a wait for room ran into the deadline with nothing.
struct SendTimeCase {
    // A wait for room in the socket, played through with times only. The packet is always 8 bytes,
    // so five single bytes still leave three of it waiting.
    std::vector<std::pair<int, std::size_t>> moved;  // seconds, bytes that went out then
    int told_at;                                      // the driver says nothing went out up to here
    bool stalled;
    int deadline;  // send_deadline() after the bytes moved, in seconds
    const char* why;
};

TEST(LinkCoreSendDeadline, NoByteFor70sEndsTheLinkAndEveryByteStartsTheLimitAgain) {
    // The third case in numbers: queued at 10 s gives a deadline of 80 s; bytes at 40, 70, 100,
    // 130 and 160 s move it to 110, 140, 170, 200 and at last 230 s. Being told at 229 s is too
    // early. In the fourth case the word comes at exactly 170 s, which already counts as stalled.
    const SendTimeCase cases[] = {
        {{}, 80, true, 80, "no byte for 70 s after the packet was queued at 10 s: the link is over at 80 s"},
        {{}, 79, false, 80, "told before the deadline: nothing happens"},
        {{{40, 1}, {70, 1}, {100, 1}, {130, 1}, {160, 1}}, 229, false, 230,
         "bytes that trickle, one every 30 s: each starts the 70 s again"},
        {{{40, 1}, {70, 1}, {100, 1}}, 170, true, 170, "70 s after the last byte that trickled out"},
        {{{50, 8}}, 500, false, 120, "a pause of 40 s, then the whole packet: nothing is left to stall"},
    };
    for (const auto& c : cases) {
        LinkedCore linked;
        LinkCore& core = linked.core;
        const Bytes bfn = from_hex("08 2A 01 00 FF 0A 00 00");
        ASSERT_TRUE(core.queue(bfn.data(), bfn.size(), seconds(10))) << c.why;
        EXPECT_EQ(core.send_deadline(), seconds(80)) << c.why << ": 70 s from the queue's filling";
        std::size_t out = 0;
        for (const auto& [at, count] : c.moved) {
            // A partly sent packet stays at the front and queued() shows only what is left of it.
            // After one byte of eight the view starts at the second byte, so the driver can go on
            // without keeping a position itself.
            EXPECT_EQ(hex_of(core.queued()), to_hex(Bytes(bfn.begin() + static_cast<long>(out), bfn.end())))
                << c.why << ": the rest of the packet, from where it stopped";
            core.sent(count, seconds(at));
            out += count;
        }
        EXPECT_EQ(core.send_deadline(), seconds(c.deadline)) << c.why;
        core.handle_send_timeout(seconds(c.told_at));
        // Three outcomes: a stalled link has ended, a packet that went out whole leaves the core
        // asking for bytes, and a rest that still waits keeps it at send.
        EXPECT_EQ(core.step(seconds(c.told_at)), c.stalled ? Step::ended : (out == bfn.size() ? Step::receive : Step::send))
            << c.why;
        if (!c.stalled) continue;
        EXPECT_EQ(core.fault(), LinkFault::send_stalled) << c.why;
        EXPECT_EQ(core.queued().size, 0u) << c.why << ": the rest of the queue is dropped";
        EXPECT_FALSE(core.queue(bfn.data(), bfn.size(), seconds(c.told_at))) << c.why << ": nothing more is queued";
        EXPECT_FALSE(core.queue_close(seconds(c.told_at))) << c.why << ": not even the close request";
    }
}

// A send into an empty queue starts its own limit: a link that sent nothing
// for an hour has the whole 70 s for its next packet.
TEST(LinkCoreSendDeadline, AnIdleQueueStartsTheLimitAtTheNextPacket) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    const Bytes tiny = from_hex("04 03 00 00");
    ASSERT_TRUE(core.queue(tiny.data(), tiny.size(), seconds(3600)));
    // The second packet must not move the deadline: it stays at 3600 + 70 = 3670 s and does not
    // become 3720 s. Otherwise an add-on that keeps queueing would put off the end of a dead link
    // again and again.
    ASSERT_TRUE(core.queue(tiny.data(), tiny.size(), seconds(3650))) << "a second packet behind it";
    EXPECT_EQ(core.send_deadline(), seconds(3670)) << "counted from the first, which waits since 3600 s";
    core.sent(4, seconds(3660));
    EXPECT_EQ(core.send_deadline(), seconds(3730)) << "the first went out whole: the limit starts again";
    EXPECT_EQ(hex_of(core.queued()), "04 03 00 00");
    core.handle_send_timeout(seconds(3729));
    EXPECT_EQ(core.step(seconds(3729)), Step::send) << "before the deadline nothing happens";
    core.sent();
    // The deadline of the last send is long past by now, so the core has to look at whether the
    // queue holds anything and not at the time alone.
    core.handle_send_timeout(seconds(9000));
    EXPECT_EQ(core.step(seconds(9000)), Step::receive) << "with nothing queued, no send can stall";
}

// Nothing is queued on a link that was never started or was ended as no
// link: a packet handed in then would go out on no connection, or on the
// next one before its identification.
TEST(LinkCoreSending, NothingIsQueuedBeforeStartOrAfterTheLinkIsGone) {
    LinkCore core(LINK_LIMITS);
    const Bytes tiny = from_hex("04 03 00 00");
    EXPECT_FALSE(core.queue(tiny.data(), tiny.size(), ms(0))) << "before start()";
    EXPECT_FALSE(core.queue_close(ms(0))) << "before start()";
    EXPECT_EQ(core.queued().size, 0u);
    // Word of bytes sent while nothing is queued must leave no trace. If it were counted, the
    // identification queued by start() would come out short, which the size check below would
    // show.
    core.sent(4, ms(0));
    core.sent();
    core.start(PROGRAM_ID, seconds(5));
    ASSERT_EQ(core.step(seconds(5)), Step::send);
    EXPECT_EQ(core.queued().size, sizeof(IS_ISI)) << "the identification comes first and alone";
    core.sent(sizeof(IS_ISI), seconds(5));
    EXPECT_EQ(core.queued().size, 0u);
    core.end(LinkFault::no_link);
    EXPECT_FALSE(core.queue(tiny.data(), tiny.size(), seconds(6))) << "after the link was closed";
}

TEST(LinkCoreEnds, AnEndedLinkStaysEndedWithNoPacketCurrent) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    // One whole packet of 4 bytes and the first 3 of a 12-byte one, so the link ends with a packet
    // current and another half received.
    feed(core, "04 12 00 03 0C 0B 00");
    ASSERT_EQ(core.step(ms(0)), Step::packet);
    EXPECT_EQ(core.packet().type(), 0x12);
    core.end(LinkFault::receive_failed);
    EXPECT_EQ(core.step(ms(0)), Step::ended);
    EXPECT_EQ(core.fault(), LinkFault::receive_failed);
    EXPECT_EQ(core.packet().bytes, nullptr) << "after a failure no packet is current";
    // A driver may report a second failure while it closes down. The core keeps the first, which
    // names the cause.
    core.end(LinkFault::silence);
    EXPECT_EQ(core.step(ms(0)), Step::ended);
    EXPECT_EQ(core.fault(), LinkFault::receive_failed) << "the first end is the one that counts";
}

TEST(LinkCoreSilence, CountedFromTheLastByteAndNeverDeclaredWithoutALastLook) {
    LinkedCore linked;
    LinkCore& core = linked.core;
    ASSERT_EQ(core.step(seconds(3)), Step::receive);
    feed(core, "08", seconds(40));  // one byte of a packet that never becomes whole
    EXPECT_EQ(core.deadline(), seconds(110)) << "70 s from the byte at 40 s";
    ASSERT_EQ(core.step(seconds(107)), Step::receive);
    core.handle_timeout(seconds(105));
    core.handle_timeout(seconds(109));
    ASSERT_EQ(core.step(seconds(109)), Step::receive) << "told before the deadline: nothing happens";
    // The time alone does not end the link here: nobody has reported a wait without bytes since
    // the deadline passed. A program held up for 90 s may have bytes waiting in its socket.
    ASSERT_EQ(core.step(seconds(200)), Step::receive) << "long past the deadline, the socket is looked at first";
    feed(core, "0B 00 00 61 62 00 00", seconds(200));
    EXPECT_EQ(core.step(seconds(200)), Step::packet) << "bytes found by the last look count";
    EXPECT_EQ(core.deadline(), seconds(270)) << "and start the silence again";
    ASSERT_EQ(core.step(seconds(269)), Step::receive);
    core.handle_timeout(seconds(270));
    // The wait asked for at 269 s began before the deadline, so its timeout only brings one more
    // look. This step, at 270 s, is that look; when it too finds nothing, the second timeout ends
    // the link.
    ASSERT_EQ(core.step(seconds(270)), Step::receive) << "a wait begun before the deadline: no silence yet";
    core.handle_timeout(seconds(270));
    EXPECT_EQ(core.step(seconds(270)), Step::ended);
    EXPECT_EQ(core.fault(), LinkFault::silence);
}

TEST(LinkCoreStart, ASecondLinkStartsFromNothing) {
    LinkedCore linked(true);
    LinkCore& core = linked.core;
    // The first packet is 3 * 4 = 12 bytes. The three bytes behind it begin one of 2 * 4 = 8 bytes
    // that never becomes whole and stays in the buffer when the link ends.
    feed(core, "03 0B 00 00 01 02 01 03 61 62 00 00 02 0B 00");  // a packet and part of another
    ASSERT_EQ(core.step(ms(0)), Step::packet);
    const Bytes bfn = from_hex("08 2A 01 00 FF 0A 00 00");
    ASSERT_TRUE(core.queue(bfn.data(), bfn.size(), ms(0)));  // never sent
    core.end(LinkFault::closed);

    core.start(PROGRAM_ID, seconds(100));
    ASSERT_EQ(core.step(seconds(100)), Step::send);
    EXPECT_EQ(core.queued().size, sizeof(IS_ISI)) << "the new identification, and nothing of the old queue";
    // Size is 44 here; the old link's 4-byte unit would have made it 44 / 4 = 11.
    EXPECT_EQ(core.queued().bytes[0], 44) << "in bytes: the new simulator has not said its unit";
    core.sent();
    EXPECT_EQ(core.queued().size, 0u);
    EXPECT_EQ(core.packet().bytes, nullptr) << "no packet of the old link is current";
    ASSERT_EQ(core.step(seconds(100)), Step::receive) << "the old link's end is forgotten";
    EXPECT_EQ(core.deadline(), seconds(170));
    // If the three bytes of the old stream were still there, the reply would be read as the rest
    // of that packet, and the handshake would not see a version reply.
    feed(core, VER_BYTES, seconds(100));
    EXPECT_EQ(core.step(seconds(100)), Step::linked) << "the old link's part of a packet is gone";
}

}  // namespace
