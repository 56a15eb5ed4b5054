// CInSim, the program's link, a driver that runs its core over a
// transport: here the transport is in memory (FakeTransport), so what the
// link sends and closes, and what it reports, is read directly; one test per
// way through the driver. The link's rules are proven on the core
// (test_link_core), its time in test_link_time, the socket in
// test_transport.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "fake_link.h"
#include "sim_peer.h"

namespace {

using ms = std::chrono::milliseconds;

// A whole packet by its own count: the first byte, 0C, announces 12 bytes and 12 follow from
// there. Its type byte is 0B, which packet_type() gives as 11. Tests append further hex to this
// text to put more bytes behind the chat line.
const char* const MSO = "0C 0B 00 00 01 02 01 03 61 62 00 00";

using OpenLink = FakeLink;

// The reply is queued before open_link is called, because the call sends, waits and reads in one
// go and returns only when the handshake has ended.
TEST_F(OpenLink, SendsTheIdentificationAndTakesTheVersionReply) {
    transport.deliver(sim_packets::ver("0.7F", 9));
    IS_VER ver{};
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    // Comparing the whole list proves two things at once: there was exactly one connect, and it
    // was given a limit of 10 seconds.
    EXPECT_EQ(transport.connect_limits, std::vector<ms>{std::chrono::seconds(10)});
    ASSERT_EQ(transport.sent.size(), 1u);
    // The first byte sent, 2C, is 44, the length of the whole record: 12 bytes and then two runs
    // of 16.
    EXPECT_EQ(to_hex(transport.sent[0]),
              to_hex(from_hex("2C 01 01 00 0000 2000 00 21 E803 00000000000000000000000000000000"
                              "5E33546F76656B5E3744455600000000")));
    EXPECT_STREQ(ver.Version, "0.7F");
    EXPECT_EQ(ver.InSimVer, 9);
    EXPECT_EQ(insim.report().fault, LinkFault::none);
}

// The chat line is a well-formed packet, so the reader accepts it; the handshake fails only
// because its type is not that of a version reply. The simulator is still there to be told, hence
// a second send after the identification.
TEST_F(OpenLink, FirstPacketNotVersionGetsCloseRequestAndFails) {
    transport.deliver(from_hex(MSO));
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    // This must be an ASSERT: the next line indexes sent[1], which would be out of range if the
    // close request had not gone out.
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(to_hex(transport.sent[1]), "04 03 00 02");
    EXPECT_FALSE(transport.holds) << "the connection is closed after the close request";
    EXPECT_EQ(insim.report().fault, LinkFault::not_version) << "an answer, if not the awaited one, is no refusal";
}

// The stream ends without a single packet. The return value is the same -1 as for a wrong first
// packet, so only the fault in the report tells the two apart.
TEST_F(OpenLink, SimulatorClosingBeforeVersionIsARefusal) {
    transport.end_stream();
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    EXPECT_EQ(insim.report().fault, LinkFault::identification_refused);
    EXPECT_FALSE(transport.holds);
}

// When even the close request cannot go out, the connection is released all the same.
TEST_F(OpenLink, AHandshakeThatFailsReleasesTheConnectionEvenWithoutACloseRequest) {
    transport.deliver(from_hex(MSO));
    transport.fail_sends_from(2);  // the IS_ISI goes, the close request does not
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    // One failed send shows that the close request was really tried, so the release checked below
    // follows a failed send and not a skipped one.
    EXPECT_EQ(transport.failed_sends, 1);
    EXPECT_FALSE(transport.holds);
    // Exactly one close: the failure path must not release the connection a second time.
    EXPECT_EQ(transport.closes, 1);
}

TEST_F(OpenLink, AnIdentificationThatCannotBeSentFailsSilently) {
    // Sends are counted from 1, so here the identification itself fails and the version reply is
    // never waited for with success.
    transport.fail_sends_from(1);
    IS_VER ver{};
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    EXPECT_EQ(insim.report().fault, LinkFault::send_failed);
    EXPECT_FALSE(transport.holds);
    std::ostringstream out, err;
    print_link_lines(insim.report(), out, err, "line 5 of orvandel.tovek");
    // Joining both streams lets one comparison cover them: a line on either would make the text
    // non-empty.
    EXPECT_EQ(out.str() + err.str(), "") << "no console line of the link's own";
}

TEST_F(OpenLink, ASecondOpenDropsTheFirstConnectionAndStartsFromAnEmptyReader) {
    // Three things arrive together: the version reply, a whole chat line, and the bytes 08 0B, the
    // start of a packet that announces eight bytes and brings two. Those two stay in the reader
    // when the second open comes.
    transport.deliver(concat(sim_packets::ver("0.7F", 9), from_hex(MSO + std::string(" 08 0B"))));
    IS_VER ver{};
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    ASSERT_EQ(insim.read_packet(), 0);  // the chat line; part of another packet stays behind
    EXPECT_EQ(insim.packet_type(), 11);

    // The connect of a second link ends the first; nothing it held is read again.
    transport.deliver_at(ms(0), sim_packets::ver("0.7G", 9));
    // Had the reader kept 08 0B, the first six bytes of the new version reply would have been
    // taken as the rest of that old packet, and this handshake would have failed.
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    EXPECT_EQ(transport.closes, 1) << "the first connection was released";
    EXPECT_STREQ(ver.Version, "0.7G");
    EXPECT_EQ(insim.packet_type(), TYPE_VER) << "the reply is the new link's first packet";
    transport.deliver(from_hex("04 12 00 03"));
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(to_hex(Bytes(insim.packet_data(), insim.packet_data() + 4)), "04 12 00 03")
        << "the old link's part of a packet is gone";
}

TEST(CInSimEnd, TheLinksEndReleasesTheConnection) {
    FakeLinkParts parts;
    {
        // The parts are declared outside the inner block, so they outlive the link and the
        // transport can still be inspected after the destructor has run.
        CInSim insim(LINK_LIMITS, parts.clock, parts.core, parts.transport);
        parts.transport.deliver(sim_packets::ver("0.7F", 9));
        IS_VER ver{};
        ASSERT_EQ(insim.open_link(fake_request(), ver), 0);
        ASSERT_TRUE(parts.transport.holds);
    }
    EXPECT_FALSE(parts.transport.holds);
    // The destructor differs from close_link here: it lets the connection go without telling the
    // simulator. Code that wants the close request sent must call close_link first.
    EXPECT_TRUE(parts.transport.sent.size() == 1u) << "no close request at the end: only the IS_ISI went out";
}

// Callers may ask for the current packet before any open: the answers are type 0 and null
// pointers, and a read returns -1 with no_link.
TEST(CInSimState, NothingCurrentBeforeTheFirstPacket) {
    FakeLinkParts parts;
    CInSim insim(LINK_LIMITS, parts.clock, parts.core, parts.transport);
    EXPECT_EQ(insim.packet_type(), 0);
    EXPECT_EQ(insim.packet_data(), nullptr);
    EXPECT_EQ(insim.current_packet().bytes, nullptr);
    EXPECT_EQ(insim.read_packet(), -1) << "no link to read from";
    EXPECT_EQ(insim.report().fault, LinkFault::no_link);
}

// Whatever open_link and close_link left behind, a read fails cleanly.
TEST_F(OpenLink, AReadAfterAFailedOpenOrAfterTheCloseFailsWithNoLink) {
    // The chat line behind the version reply is left unread on purpose. It is what a later read
    // would wrongly return if the failed open did not drop the first link's bytes.
    transport.deliver(concat(sim_packets::ver("0.7F", 9), from_hex(MSO)));
    IS_VER ver{};
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    transport.next_connect = LinkFault::connect_refused;
    EXPECT_EQ(insim.open_link(request(), ver), -1);
    EXPECT_EQ(insim.read_packet(), -1) << "after a failed open, not the first link's chat line";
    EXPECT_EQ(insim.report().fault, LinkFault::no_link);
    EXPECT_EQ(insim.packet_data(), nullptr);

    // The connect result is set back to none so that this open succeeds and the second half can
    // test a read after close_link, again with an unread chat line waiting.
    transport.next_connect = LinkFault::none;
    transport.deliver_at(clock.time(), concat(sim_packets::ver("0.7G", 9), from_hex(MSO)));
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    ASSERT_EQ(insim.close_link(), 0);
    EXPECT_EQ(insim.read_packet(), -1) << "after the close, not the chat line that came before it";
    EXPECT_EQ(insim.report().fault, LinkFault::no_link);
}

// The fault is both what the transport is told to return and what the report must show, so the
// driver has to pass it on unchanged.
struct ConnectCase {
    LinkFault fault;
    const char* why;
};

TEST_F(OpenLink, EveryConnectFailureIsReportedAndNothingIsSent) {
    const ConnectCase cases[] = {
        {LinkFault::no_socket_library, "the socket library did not start"},
        {LinkFault::no_socket, "no socket"},
        {LinkFault::connect_refused, "refused"},
        {LinkFault::connect_failed, "any other error"},
        {LinkFault::no_answer, "no answer within the limit"},
    };
    // One link goes through all the cases, so an open that failed must leave it fit for the next
    // open.
    for (const auto& c : cases) {
        transport.next_connect = c.fault;
        IS_VER ver{};
        EXPECT_EQ(insim.open_link(request(), ver), -1) << c.why;
        EXPECT_EQ(insim.report().fault, c.fault) << c.why;
        // The port is in the report even when no connection was made, as with no_socket_library;
        // the console lines for a failed connect quote it.
        EXPECT_EQ(insim.report().port, 29999) << c.why;
        // The list of sends is not cleared between cases, so a packet sent in one case would also
        // fail the check in those after it.
        EXPECT_TRUE(transport.sent.empty()) << c.why;
    }
}

class ReadPacket : public FakeLink {
protected:
    // Each test starts on an open link whose handshake is already out of the sent list: the tests
    // below find their own first packet at sent[0].
    void SetUp() override { open(); }
};

// A single read_packet call goes through all three packets. The first two end in 00 and are
// answered and passed over; the third has the same type but ends in 02, so it becomes the current
// packet and gets no answer.
TEST_F(ReadPacket, KeepAlivesAreAnsweredOnTheWayToTheNextPacket) {
    transport.deliver(from_hex("04 03 00 00 04 03 07 00 04 03 00 02"));
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(to_hex(Bytes(insim.packet_data(), insim.packet_data() + 4)), "04 03 00 02");
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(to_hex(transport.sent[0]), "04 03 00 00");
    // The second keep-alive carried 07 in its third byte, yet the answer has 00 there: the answer
    // is a fixed packet, not an echo.
    EXPECT_EQ(to_hex(transport.sent[1]), "04 03 00 00") << "answered whatever its ReqI";
}

TEST_F(ReadPacket, AKeepAliveWhoseAnswerCannotBeSentFailsTheReadAndIsNeverCurrent) {
    transport.deliver(from_hex(std::string(MSO) + " 04 03 00 00"));
    // The chat line is read first so that a packet is current; the failed read then has something
    // to clear, and the type 0 below proves that it did.
    ASSERT_EQ(insim.read_packet(), 0);
    transport.fail_sends_from(1);
    EXPECT_EQ(insim.read_packet(), -1);
    EXPECT_EQ(insim.report().fault, LinkFault::send_failed);
    EXPECT_EQ(insim.packet_type(), 0) << "after a failed read no packet is current";
}

// The text in how is also the key the loop compares to choose the event, so a new row needs a
// branch with exactly the same text.
struct EndCase {
    const char* how;
    int result;
    LinkFault fault;
};

// Only an orderly end by the simulator gives -2; a receive error and a packet that cannot be
// framed both give -1, and the fault tells them apart.
TEST_F(ReadPacket, EndsOfTheStream) {
    const EndCase cases[] = {
        {"closed", -2, LinkFault::closed},
        {"failed", -1, LinkFault::receive_failed},
        {"size 0", -1, LinkFault::unframeable},
    };
    for (const auto& c : cases) {
        // Each case leaves its stream ended or unusable, so the next one needs a fresh link;
        // SetUp's open serves only as the start.
        open();
        transport.deliver(from_hex(MSO));
        ASSERT_EQ(insim.read_packet(), 0) << c.how;
        if (std::string(c.how) == "closed") transport.end_stream();
        if (std::string(c.how) == "failed") transport.fail_receives();
        // A Size of 0 does not even cover its own byte, so there is no telling where the next
        // packet would begin, and the read must fail instead of going on.
        if (std::string(c.how) == "size 0") transport.deliver(from_hex("00 0B"));
        EXPECT_EQ(insim.read_packet(), c.result) << c.how;
        EXPECT_EQ(insim.report().fault, c.fault) << c.how;
        EXPECT_EQ(insim.packet_type(), 0) << c.how << ": after a failed read no packet is current";
        EXPECT_EQ(insim.current_packet().size, 0u) << c.how;
        EXPECT_TRUE(transport.holds) << c.how << ": a failed read closes nothing";
    }
}

// Car information, then half a chat line, then the end of the stream: the
// packet type, its bytes and its view all say that nothing is current.
TEST_F(ReadPacket, AfterAFailedReadThePacketTypeTheBytesAndTheViewAreEmpty) {
    // The first packet is 8 bytes of type 26, decimal 38. The second announces 0C, 12 bytes, but
    // only six of them come before the stream ends.
    transport.deliver(from_hex("08 26 00 00 01 02 03 04 0C 0B 00 00 01 02"));
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(insim.packet_type(), 38);
    transport.end_stream();
    // An end in the middle of a packet is reported like one between packets, with -2, and the six
    // bytes received are not shown to the caller.
    EXPECT_EQ(insim.read_packet(), -2);
    EXPECT_EQ(insim.packet_type(), 0);
    EXPECT_EQ(insim.packet_data(), nullptr);
    EXPECT_EQ(insim.current_packet().bytes, nullptr);
    // The view's type() must answer 0 when bytes is null, so callers can switch on the type
    // without checking the pointer first.
    EXPECT_EQ(insim.current_packet().type(), 0);
}

// A simulator that counts Size in 4-byte units: the link reads and writes
// every packet so once its reply said so.
TEST_F(OpenLink, InFourByteUnitsOnceTheReplySaysSo) {
    // A keep-alive comes ahead of the version reply, so the handshake has to answer and pass it.
    // Sizes count in fours: 01 is 4 bytes, 05 is the 20-byte version reply and 03 the 12-byte chat
    // line.
    transport.deliver(from_hex("01 03 00 00 05 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 00 00 0A 00"
                               "03 0B 00 00 01 02 01 03 61 62 00 00"));
    IS_VER ver{};
    ASSERT_EQ(insim.open_link(request(), ver), 0);
    EXPECT_STREQ(ver.Version, "0.7F");
    EXPECT_EQ(ver.InSimVer, 10);
    ASSERT_EQ(insim.read_packet(), 0);
    EXPECT_EQ(insim.current_packet().size, 12u) << "Size 3 is 12 bytes";
    EXPECT_EQ(insim.packet_type(), 11);
    // The record is still built with its Size in bytes, 8; write_packet turns that into 02 on the
    // wire, so callers need not know which unit the link uses.
    const IS_BFN bfn{sizeof(IS_BFN), TYPE_BFN, 1, 0, 255, 10, 0, 0};
    ASSERT_EQ(insim.write_packet(&bfn), 0);
    ASSERT_EQ(insim.close_link(), 0);
    std::vector<std::string> sent;
    // The first four bytes are enough to show the Size and the kind of packet, and no packet sent
    // here is shorter, so begin() + 4 stays in range.
    for (const Bytes& b : transport.sent) sent.push_back(to_hex(Bytes(b.begin(), b.begin() + 4)));
    EXPECT_EQ(sent, (std::vector<std::string>{"2c 01 01 00", "01 03 00 00", "02 2a 01 00", "01 03 00 02"}))
        << "the IS_ISI in bytes, then the keep-alive's answer, a deletion and the close request in 4-byte units";
}

using WritePacket = ReadPacket;

// The wire text is compared with what to_hex returns, so it must be in lower case with spaces; the
// record goes through from_hex, which takes capitals too.
struct SentSizeCase {
    const char* record;  // as built, Size first
    const char* wire;    // what goes out
    const char* why;
};

// write_packet gets only a pointer, so the record's first byte alone decides how much is sent:
// with 0C, 12 of the second row's 16 bytes go out.
TEST_F(WritePacket, SendsTheRecordsSizeBytesAsTheyAre) {
    const SentSizeCase cases[] = {
        {"08 2A 01 00 FF 0A 00 00", "08 2a 01 00 ff 0a 00 00", "a deletion, whole"},
        {"0C 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00", "0c 2d 01 ff 0a 00 10 00 96 82 32 05",
         "a button's Size is its builder's: no size rule is applied on the way out"},
        {"04 03 00 02 99 99", "04 03 00 02", "bytes past the Size stay home"},
    };
    for (const auto& c : cases) {
        IS_BTN record;  // room for the largest record of the table
        std::memset(&record, 0, sizeof record);
        const Bytes bytes = from_hex(c.record);
        // The copy is as long as the row's text and is not checked against the record, so no row
        // may be longer than an IS_BTN.
        std::memcpy(&record, bytes.data(), bytes.size());
        ASSERT_EQ(insim.write_packet(&record), 0) << c.why;
        ASSERT_FALSE(transport.sent.empty()) << c.why;
        // Sends pile up over the loop, so the last one is this case's.
        EXPECT_EQ(to_hex(transport.sent.back()), c.wire) << c.why;
    }
}

// A failed send does not mark the link as dead: the second write goes to the transport again, and
// both return -1.
TEST_F(WritePacket, AFailedSendIsReportedAndTheNextOneIsTriedAgain) {
    const IS_TINY tiny{4, 3, 0, 0};
    transport.fail_sends_from(1);
    EXPECT_EQ(insim.write_packet(&tiny), -1);
    EXPECT_EQ(insim.write_packet(&tiny), -1);
    EXPECT_EQ(transport.failed_sends, 2) << "each send is tried";
}

// The order matters: once the connection is closed, the request could no longer reach the
// simulator.
TEST_F(WritePacket, CloseLinkSendsTheCloseRequestThenCloses) {
    EXPECT_EQ(insim.close_link(), 0);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(to_hex(transport.sent[0]), "04 03 00 02");
    EXPECT_FALSE(transport.holds);
}

// Unlike a failed handshake, which releases the connection in any case, close_link keeps it when
// the request cannot go out. After -1 the caller still has an open link and may try again.
TEST_F(WritePacket, ACloseRequestThatCannotBeSentLeavesTheLinkOpen) {
    transport.fail_sends_from(1);
    EXPECT_EQ(insim.close_link(), -1);
    EXPECT_TRUE(transport.holds);
}

// The link's console lines, from its report: one place prints them all.
struct LineCase {
    LinkReport report;
    const char* out;
    const char* err;
    const char* cause;
    const char* why;
};

// Fields other than the fault keep their defaults, which is enough for lines that quote no
// address, port or limit.
LinkReport report_of(LinkFault fault) {
    LinkReport r;
    r.fault = fault;
    return r;
}

TEST(LinkLines, EachReportPrintsItsLines) {
    // The failed lookup is a flag beside the fault, not a fault of its own: the fault still
    // chooses the connect lines, and the flag puts the lookup's line before them. Here why holds
    // the lookup's error and reason the connect's.
    LinkReport unresolved = report_of(LinkFault::connect_failed);
    unresolved.unresolved = true;
    const unsigned char broadcast[4] = {255, 255, 255, 255};
    std::memcpy(unresolved.address, broadcast, 4);
    unresolved.port = 29999;
    std::snprintf(unresolved.reason, sizeof unresolved.reason, "Network is unreachable");
    std::snprintf(unresolved.host, sizeof unresolved.host, "no..such.invalid");
    std::snprintf(unresolved.why, sizeof unresolved.why, "Name or service not known");
    // Four different bytes, so that no two of them can trade places unseen.
    const unsigned char address[4] = {10, 1, 2, 3};
    // Adds the address and port that the lines naming a place quote; the limit and the reason are
    // set afterwards by the cases that print them.
    const auto at = [&address](LinkFault fault) {
        LinkReport r = report_of(fault);
        std::memcpy(r.address, address, 4);
        r.port = 29999;
        return r;
    };
    LinkReport no_answer = at(LinkFault::no_answer);
    no_answer.limit = std::chrono::seconds(10);
    LinkReport refused = at(LinkFault::connect_refused);
    std::snprintf(refused.reason, sizeof refused.reason, "Connection refused");
    // Copied from the refused report, so that only the fault and the reason differ; the advice
    // about /insim must then vanish because of the fault.
    LinkReport failed = refused;
    failed.fault = LinkFault::connect_failed;
    std::snprintf(failed.reason, sizeof failed.reason, "Network is unreachable");
    LinkReport silence = at(LinkFault::silence);
    silence.limit = std::chrono::seconds(70);
    LinkReport stalled = at(LinkFault::send_stalled);
    stalled.limit = std::chrono::seconds(70);
    // Where a cause is given, it is the same sentence as on the console without the (CInSim)
    // prefix and the line end. Refused and failed connects have console lines but an empty cause.
    const LineCase cases[] = {
        {report_of(LinkFault::none), "", "", "", "nothing went wrong"},
        {report_of(LinkFault::no_socket_library), "(CInSim)Critical: Cannot create socket\n", "", "",
         "the one line on standard output"},
        {report_of(LinkFault::no_socket), "", "(CInSim)Critical: Cannot get socket handle\n", "", "no socket"},
        {refused, "",
         "(CInSim)Critical: Cannot connect\n"
         "(CInSim)Connecting to 10.1.2.3 port 29999 failed: Connection refused. Nothing listens there: start InSim "
         "on that port in the simulator (/insim 29999) and check that line 5 of orvandel.tovek names it.\n",
         "", "refused: the address, the port, the reason and what to do"},
        {failed, "",
         "(CInSim)Critical: Cannot connect\n"
         "(CInSim)Connecting to 10.1.2.3 port 29999 failed: Network is unreachable.\n",
         "", "another failure: the address, the port and the reason"},
        {unresolved, "",
         "(CInSim)Cannot resolve host \"no..such.invalid\": Name or service not known\n"
         "(CInSim)Critical: Cannot connect\n"
         "(CInSim)Connecting to 255.255.255.255 port 29999 failed: Network is unreachable.\n",
         "", "the lookup's line first"},
        {no_answer, "", "(CInSim)No answer from 10.1.2.3 port 29999 within 10 s\n(CInSim)Critical: Cannot connect\n",
         "No answer from 10.1.2.3 port 29999 within 10 s", "the connect limit names its cause"},
        {silence, "", "(CInSim)Nothing received from 10.1.2.3 port 29999 for 70 s\n",
         "Nothing received from 10.1.2.3 port 29999 for 70 s", "the silence limit names its cause and where"},
        {stalled, "", "(CInSim)Nothing could be sent to 10.1.2.3 port 29999 for 70 s\n",
         "Nothing could be sent to 10.1.2.3 port 29999 for 70 s", "a send that stalled names its cause and where"},
        {at(LinkFault::closed), "", "(CInSim)The simulator at 10.1.2.3 port 29999 closed the link\n",
         "The simulator at 10.1.2.3 port 29999 closed the link", "the end of the stream names where"},
        {at(LinkFault::reset), "", "(CInSim)The link to 10.1.2.3 port 29999 was reset\n",
         "The link to 10.1.2.3 port 29999 was reset", "a reset names where"},
        {at(LinkFault::identification_refused), "", "", "", "the program names a refusal's causes, not the link"},
        {at(LinkFault::receive_failed), "", "", "", "a failed receive or wait has no line of the link's"},
        {at(LinkFault::send_failed), "", "", "", "nor has a failed send"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        // The place of the setting is passed in every case, though only the refused line quotes
        // it, so a line that quoted it elsewhere would fail the comparison.
        print_link_lines(c.report, out, err, "line 5 of orvandel.tovek");
        EXPECT_EQ(out.str(), c.out) << c.why;
        EXPECT_EQ(err.str(), c.err) << c.why;
        char cause[128];
        // The caller supplies the buffer and its size. Without a cause the result must be an empty
        // string, not null, since EXPECT_STREQ treats the two as different.
        EXPECT_STREQ(link_cause(c.report, cause, sizeof cause), c.cause) << c.why;
    }
}

}  // namespace
