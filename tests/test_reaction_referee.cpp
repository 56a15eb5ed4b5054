// The reaction times' rules, in memory: the referee is fed the simulator's
// packets as the stream brings them and writes its chat lines into a
// RecordingSink. Each case is a short script of what the stream holds, in
// order; the packets are built from their wire layout (reaction_packets.h).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reaction_packets.h"
#include "reaction_referee.h"
#include "recording_sink.h"

namespace {

using namespace reaction_packets;

// The packet of one step of a script (below); false for a step that sends
// none.
bool packet_of(std::istringstream& words, const std::string& what, std::map<std::string, LightRequests>& lights,
               ReactionReferee& referee, Bytes& packet) {
    unsigned a = 0;
    unsigned b = 0;
    unsigned long t = 0;
    std::string text;
    if (what == "begin") {
        words >> text;
        lights[text] = referee.begin_light();
        return false;
    }
    if (what == "cut") {
        std::size_t keep = 0;
        std::string inner;
        words >> keep >> inner;
        if (!packet_of(words, inner, lights, referee, packet)) return false;
        packet.resize(keep);
        packet[0] = static_cast<std::uint8_t>(keep);
        return true;
    }
    if (what == "set") {
        std::size_t at = 0;
        unsigned value = 0;
        std::string inner;
        words >> at >> std::hex >> value >> std::dec >> inner;
        if (!packet_of(words, inner, lights, referee, packet)) return false;
        packet.at(at) = static_cast<std::uint8_t>(value);
        return true;
    }
    if (what == "red" || what == "green" || what == "end") {
        words >> text >> t;
        EXPECT_EQ(lights.count(text), 1u) << "light " << text << " never began";
        const LightRequests r = lights[text];
        packet = rtp(what == "red" ? r.red : what == "green" ? r.green : r.end, static_cast<std::uint32_t>(t));
    } else if (what == "npl") {
        words >> a >> b >> text;
        packet = npl(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), text);
    } else if (what == "pll") {
        words >> a;
        packet = pll(static_cast<std::uint8_t>(a));
    } else if (what == "cpr") {
        words >> a >> text;
        packet = cpr(static_cast<std::uint8_t>(a), text);
    } else if (what == "toc") {
        unsigned c = 0;
        words >> a >> b >> c;
        packet = toc(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c));
    } else if (what == "go" || what == "stop") {
        words >> a >> t;
        packet = csc(static_cast<std::uint8_t>(a), what == "go" ? 1 : 0, static_cast<std::uint32_t>(t));
    } else if (what == "hex") {
        std::getline(words, text);
        packet = from_hex(text);
    } else {
        ADD_FAILURE() << "no such step: " << what;
        return false;
    }
    return true;
}

// Runs `script`, one step per ";", on a fresh referee told `insim_version`,
// and returns every chat line it wrote, in order. Steps:
//   begin L            a light L (a word) begins: its ReqIs are asked for
//   red L T, green L T, end L T   the reply to L's request, time T
//   npl P U NAME, pll P, cpr U NAME, toc P U V   the players' packets
//   go P T, stop P T   a car's start, or stop, at time T
//   hex BYTES          any packet, as written
//   cut N STEP         the packet of STEP cut to its first N bytes, Size N
//   set I X STEP       the packet of STEP with byte I set to X (hex)
std::vector<std::string> run(const std::string& script, std::uint16_t insim_version = 9) {
    ReactionReferee referee;
    referee.set_insim_version(insim_version);
    RecordingSink sink;
    std::map<std::string, LightRequests> lights;
    std::istringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        std::string what;
        if (!(words >> what)) continue;
        Bytes packet;
        if (!packet_of(words, what, lights, referee, packet)) continue;
        // As the reader hands a packet out: its bytes and its Size, which
        // for the short ones is all there is.
        referee.read(PacketView{packet.data(), packet.size()}, sink);
    }
    std::vector<std::string> lines;
    for (const Bytes& sent : sink.take()) lines.push_back(chat_line(sent));
    return lines;
}

using Lines = std::vector<std::string>;

struct Case {
    const char* script;
    Lines lines;
    const char* why;
};

void run_cases(const std::vector<Case>& cases, std::uint16_t insim_version = 9) {
    for (const Case& c : cases) EXPECT_EQ(run(c.script, insim_version), c.lines) << c.why << "\n  " << c.script;
}

const char* const PLAYERS = "npl 1 11 Ana; npl 2 12 Luis; npl 3 13 Mara;";

TEST(ReactionReferee, TheExampleOfTheLight) {
    EXPECT_EQ(run(std::string(PLAYERS) +
                  "begin a; red a 1000; go 1 1500; green a 2300; go 2 2331; go 3 2352; end a 2800"),
              (Lines{"/msg ^1Jump start: ^7Ana ^1(8.00 s early)", "/msg ^7Reaction: ^2Luis ^70.31 s",
                     "/msg ^7Reaction: ^2Mara ^70.52 s"}));
}

// The whole record of one line, as hex written out: Size 68, type 13, the
// text and zero bytes to the end.
TEST(ReactionReferee, ALineIsOneWholeChatRecord) {
    ReactionReferee referee;
    RecordingSink sink;
    const LightRequests r = referee.begin_light();
    for (const Bytes& p : {npl(4, 1, "Ana"), rtp(r.red, 10), rtp(r.green, 41), csc(4, 1, 72), rtp(r.end, 900)}) {
        referee.read(PacketView{p.data(), p.size()}, sink);
    }
    const std::vector<Bytes> sent = sink.take();
    ASSERT_EQ(sent.size(), 1u);
    // "/msg ^7Reaction: ^2Ana ^70.31 s"
    Bytes expected = from_hex("44 0D 00 00 2F 6D 73 67 20 5E 37 52 65 61 63 74 69 6F 6E 3A 20 5E 32 41 6E 61 20 5E 37 "
                              "30 2E 33 31 20 73");
    expected.resize(68, 0);
    EXPECT_EQ(to_hex(sent[0]), to_hex(expected));
}

TEST(ReactionReferee, TheWindowAndTheFirstStartOfEachCar) {
    run_cases({
        {"npl 1 1 Ana; go 1 900; begin a; red a 1000; green a 2000; end a 3000",
         {"/msg ^7No car moved off at the light"}, "a start before the red reply is outside the window"},
        {"npl 1 1 Ana; begin a; go 1 950; red a 1000; green a 2000; end a 3000",
         {"/msg ^7No car moved off at the light"}, "the light began, but its window opens only at the red reply"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; end a 3000; go 1 3001",
         {"/msg ^7No car moved off at the light"}, "a start after the end reply is outside it"},
        {"npl 1 1 Ana; begin a; red a 1000; go 1 1000; green a 2000; end a 3000",
         {"/msg ^1Jump start: ^7Ana ^1(10.00 s early)"}, "a start just after the red reply jumps"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; go 1 2000; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.00 s"}, "a start read after the green reply reacts, at the same time too"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; go 1 2999; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^79.99 s"}, "a start just before the end reply still counts"},
        {"npl 1 1 Ana; begin a; red a 1000; go 1 1900; stop 1 1950; green a 2000; go 1 2030; end a 3000",
         {"/msg ^1Jump start: ^7Ana ^1(1.00 s early)"}, "only the first start counts: stopping does not clear it"},
        {"npl 1 1 Ana; begin a; red a 1000; stop 1 1500; green a 2000; go 1 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a stop is no start"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; go 1 2030; go 1 2040; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a second start is left out"},
        {"npl 1 1 Ana; begin a; red a 1000; go 1 1999; green a 2000; end a 3000",
         {"/msg ^1Jump start: ^7Ana ^1(0.01 s early)"}, "one hundredth early is a jump start"},
        // A start whose time the order of the stream contradicts (read
        // before green, yet later) is still a jump start, of 0.
        {"npl 1 1 Ana; begin a; red a 1000; go 1 2100; green a 2000; end a 3000",
         {"/msg ^1Jump start: ^7Ana ^1(0.00 s early)"}, "the stream's order decides, never a negative time"},
        {"npl 1 1 Ana; begin a; red a 4294967000; go 1 4294967290; green a 10; end a 500",
         {"/msg ^1Jump start: ^7Ana ^1(0.16 s early)"}, "the simulator's clock passing 2^32 between them"},
    });
}

TEST(ReactionReferee, OnlyCarsThePlayersTableKnows) {
    run_cases({
        {"begin a; red a 1000; green a 2000; go 7 2030; end a 3000", {"/msg ^7No car moved off at the light"},
         "a PLID never seen is left out"},
        {"npl 7 3 Ana; pll 7; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7No car moved off at the light"}, "a PLID forgotten at its IS_PLL"},
        {"npl 7 3 Ana; begin a; red a 1000; green a 2000; go 7 2030; pll 7; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a car that left after its start keeps its line, and its name"},
        {"begin a; red a 1000; npl 7 3 Ana; green a 2000; go 7 2030; end a 3000", {"/msg ^7Reaction: ^2Ana ^70.30 s"},
         "a car that joined inside the window counts"},
        {"begin a; red a 1000; go 7 1500; npl 7 3 Ana; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a start unknown then is no start: the one after the IS_NPL is first"},
        {"npl 7 3 Ana; npl 7 4 Bea; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Bea ^70.30 s"}, "an IS_NPL for a known PLID replaces it"},
        {"npl 7 3 Ana; npl 8 3 Ana; cpr 3 ^1Anita; begin a; red a 1000; green a 2000; go 7 2030; go 8 2040; end a 3000",
         {"/msg ^7Reaction: ^2^1Anita ^70.30 s", "/msg ^7Reaction: ^2^1Anita ^70.40 s"},
         "IS_CPR renames every PLID of its UCID; colour codes are kept"},
        {"npl 7 3 Ana; cpr 4 Bea; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "another connection's rename"},
        {"npl 7 3 Ana; toc 7 3 4; cpr 3 Anita; cpr 4 Bea; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "after IS_TOC the car keeps its name until its next IS_NPL"},
        {"npl 7 3 Ana; toc 7 3 4; npl 7 4 Bea; cpr 4 Beatriz; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Beatriz ^70.30 s"}, "its next IS_NPL ties it to a connection again"},
    });
}

// Shorter than what is read of them, the packets count for nothing; at
// their shortest whole length they count.
TEST(ReactionReferee, ShortPacketsAreIgnored) {
    run_cases({
        {"cut 31 npl 7 3 Ana; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7No car moved off at the light"}, "an IS_NPL of 31 bytes teaches nothing"},
        {"cut 32 npl 7 3 Ana; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "an IS_NPL of 32 bytes holds all that is read"},
        {"npl 7 3 Ana; begin a; red a 1000; green a 2000; cut 11 go 7 2030; end a 3000",
         {"/msg ^7No car moved off at the light"}, "an IS_CSC of 11 bytes is no start"},
        {"npl 7 3 Ana; begin a; red a 1000; green a 2000; cut 12 go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "an IS_CSC of 12 bytes holds all that is read"},
        {"npl 7 3 Ana; begin a; red a 1000; green a 2000; cut 7 end a 3000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a SMALL_RTP of 7 bytes is no reply"},
        {"npl 7 3 Ana; begin a; cut 7 red a 1000; green a 2000; go 7 2030; end a 3000", {},
         "nor is a short red reply: the window never opened"},
        {"npl 7 3 Ana; npl 7 3 Bea; cut 3 pll 7; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Bea ^70.30 s"}, "an IS_PLL of 3 bytes forgets no one"},
        {"npl 7 3 Ana; cut 27 cpr 3 Bea; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "an IS_CPR of 27 bytes renames no one"},
        {"npl 7 3 Ana; cut 28 cpr 3 Bea; begin a; red a 1000; green a 2000; go 7 2030; end a 3000",
         {"/msg ^7Reaction: ^2Bea ^70.30 s"}, "an IS_CPR of 28 bytes does"},
        {"npl 7 3 Ana; begin a; red a 1000; green a 2000; go 7 2030; set 3 07 end a 3000; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "an IS_SMALL of another SubT is no reply"},
    });
}

// Subtracted in the simulator's unit, then cut to hundredths: with
// milliseconds (version 10 and later) 309 ms is 0.30 s, where times cut
// first would say 0.31.
TEST(ReactionReferee, TheSimulatorsUnitHundredthsOrMilliseconds) {
    const std::string light = "npl 1 1 Ana; begin a; red a 10000; ";
    struct UnitCase {
        std::uint16_t version;
        std::string events;
        const char* line;
        const char* why;
    };
    const UnitCase cases[] = {
        {9, "green a 23009; go 1 23318", "/msg ^7Reaction: ^2Ana ^73.09 s", "version 9 counts hundredths"},
        {10, "green a 23009; go 1 23318", "/msg ^7Reaction: ^2Ana ^70.30 s", "version 10 counts milliseconds"},
        {11, "green a 23009; go 1 23318", "/msg ^7Reaction: ^2Ana ^70.30 s", "and every later one"},
        {10, "go 1 22999; green a 23001", "/msg ^1Jump start: ^7Ana ^1(0.00 s early)", "2 ms early, cut to 0.00"},
        {10, "go 1 15000; green a 23005", "/msg ^1Jump start: ^7Ana ^1(8.00 s early)", "8005 ms early"},
        {0, "green a 23009; go 1 23318", "/msg ^7Reaction: ^2Ana ^73.09 s", "no version told: hundredths"},
    };
    for (const UnitCase& c : cases) {
        EXPECT_EQ(run(light + c.events + "; end a 30000", c.version), Lines{c.line}) << c.why;
    }
}

TEST(ReactionReferee, OrderTiesTheEightLinesAndTheCut) {
    run_cases({
        {"npl 1 1 Ana; npl 2 2 Luis; npl 3 3 Mara; begin a; red a 1000; go 3 1900; go 1 1200; go 2 1500; "
         "green a 2000; end a 3000",
         {"/msg ^1Jump start: ^7Ana ^1(8.00 s early)", "/msg ^1Jump start: ^7Luis ^1(5.00 s early)",
          "/msg ^1Jump start: ^7Mara ^1(1.00 s early)"},
         "jump starts earliest first, whatever order they were read in"},
        {"npl 1 1 Ana; npl 2 2 Luis; npl 3 3 Mara; begin a; red a 1000; green a 2000; go 3 2090; go 1 2050; "
         "go 2 2070; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.50 s", "/msg ^7Reaction: ^2Luis ^70.70 s", "/msg ^7Reaction: ^2Mara ^70.90 s"},
         "reactions fastest first"},
        {"npl 9 1 Ana; npl 4 2 Luis; npl 6 3 Mara; begin a; red a 1000; go 9 1500; go 6 1500; go 4 1500; "
         "green a 2000; go 9 2100; end a 3000",
         {"/msg ^1Jump start: ^7Luis ^1(5.00 s early)", "/msg ^1Jump start: ^7Mara ^1(5.00 s early)",
          "/msg ^1Jump start: ^7Ana ^1(5.00 s early)"},
         "equal differences go by PLID"},
        {"npl 9 1 Ana; npl 4 2 Luis; npl 6 3 Mara; begin a; red a 1000; green a 2000; go 9 2010; go 6 2010; "
         "go 4 2010; end a 3000",
         {"/msg ^7Reaction: ^2Luis ^70.10 s", "/msg ^7Reaction: ^2Mara ^70.10 s", "/msg ^7Reaction: ^2Ana ^70.10 s"},
         "equal reactions by PLID too"},
        {"npl 1 1 A; npl 2 2 B; npl 3 3 C; npl 4 4 D; npl 5 5 E; npl 6 6 F; npl 7 7 G; npl 8 8 H; npl 9 9 I; "
         "npl 10 10 J; begin a; red a 100; go 1 101; go 2 102; go 3 103; go 4 104; go 5 105; go 6 106; go 7 107; "
         "go 8 108; go 9 109; green a 200; go 10 210; end a 300",
         {"/msg ^1Jump start: ^7A ^1(0.99 s early)", "/msg ^1Jump start: ^7B ^1(0.98 s early)",
          "/msg ^1Jump start: ^7C ^1(0.97 s early)", "/msg ^1Jump start: ^7D ^1(0.96 s early)",
          "/msg ^1Jump start: ^7E ^1(0.95 s early)", "/msg ^1Jump start: ^7F ^1(0.94 s early)",
          "/msg ^1Jump start: ^7G ^1(0.93 s early)", "/msg ^1Jump start: ^7H ^1(0.92 s early)"},
         "at most 8 lines, jump starts first: the ninth jump start and the reaction are left out"},
        {"npl 1 1 A; npl 2 2 B; npl 3 3 C; npl 4 4 D; npl 5 5 E; npl 6 6 F; npl 7 7 G; begin a; red a 100; "
         "go 1 150; go 2 160; green a 200; go 3 230; go 4 210; go 5 250; go 6 220; go 7 240; end a 300",
         {"/msg ^1Jump start: ^7A ^1(0.50 s early)", "/msg ^1Jump start: ^7B ^1(0.40 s early)",
          "/msg ^7Reaction: ^2D ^70.10 s", "/msg ^7Reaction: ^2F ^70.20 s", "/msg ^7Reaction: ^2C ^70.30 s",
          "/msg ^7Reaction: ^2G ^70.40 s", "/msg ^7Reaction: ^2E ^70.50 s"},
         "seven lines, all of them"},
        // A name of 24 bytes fills its field with no zero byte: 21 + 24 +
        // " ^1(" and "12.34 s early)" make 63 characters, all of them sent.
        {"npl 1 1 ABCDEFGHIJKLMNOPQRSTUVWX; begin a; red a 100; go 1 100; green a 1334; end a 2000",
         {"/msg ^1Jump start: ^7ABCDEFGHIJKLMNOPQRSTUVWX ^1(12.34 s early)"}, "63 characters fit"},
        {"npl 1 1 ABCDEFGHIJKLMNOPQRSTUVWX; begin a; red a 100; go 1 100; green a 12445; end a 13000",
         {"/msg ^1Jump start: ^7ABCDEFGHIJKLMNOPQRSTUVWX ^1(123.45 s early"}, "the 64th character is cut"},
        {"npl 1 1 ABCDEFGHIJKLMNOPQRSTUVWX; begin a; red a 100; green a 200; go 1 123456989; end a 123456990",
         {"/msg ^7Reaction: ^2ABCDEFGHIJKLMNOPQRSTUVWX ^71234567.89 s"}, "a reaction line fits with many seconds"},
    });
}

TEST(ReactionReferee, NoStartAndAMissingReply) {
    run_cases({
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; end a 3000", {"/msg ^7No car moved off at the light"},
         "no car started inside the window"},
        {"npl 1 1 Ana; begin a; red a 1000; go 1 1500; end a 3000", {}, "the green reply never came: nothing"},
        {"npl 1 1 Ana; begin a; red a 1000; go 1 1500; end a 3000; green a 2000; go 1 2030", {},
         "a green reply after the end reply is too late, and the light is over"},
        {"npl 1 1 Ana; begin a; green a 2000; go 1 2030; end a 3000", {}, "nor when the red reply never came"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; go 1 2030", {}, "no end reply: nothing yet"},
        {"npl 1 1 Ana; begin a; red a 1000; green a 2000; go 1 2030; end a 3000; end a 3000",
         {"/msg ^7Reaction: ^2Ana ^70.30 s"}, "a light posts once"},
    });
}

// A second "!luz" read among the first light's replies runs the second
// light first; the replies of both then come in order, the first light's
// before the second's.
TEST(ReactionReferee, TwoLightsReadInterleaved) {
    run_cases({
        {"npl 1 1 Ana; npl 2 2 Luis; npl 3 3 Mara; begin a; red a 1000; go 1 1500; begin b; green a 2300; "
         "go 2 2331; end a 2800; red b 5000; go 3 5100; green b 6000; go 1 6040; end b 7000",
         {"/msg ^1Jump start: ^7Ana ^1(8.00 s early)", "/msg ^7Reaction: ^2Luis ^70.31 s",
          "/msg ^1Jump start: ^7Mara ^1(9.00 s early)", "/msg ^7Reaction: ^2Ana ^70.40 s"},
         "each light's starts in its own window"},
        {"npl 1 1 Ana; begin a; red a 1000; begin b; go 1 1500; end a 2800; red b 5000; green b 6000; go 1 6040; "
         "end b 7000",
         {"/msg ^7Reaction: ^2Ana ^70.40 s"}, "the first light's green never came: only the second speaks"},
        {"npl 1 1 Ana; begin a; begin b; red a 1000; green a 2000; go 1 2010; end a 3000; red b 4000; green b 5000; "
         "end b 6000",
         {"/msg ^7Reaction: ^2Ana ^70.10 s", "/msg ^7No car moved off at the light"},
         "a car that started in the first light is no start of the second"},
    });
}

// Each light's three ReqIs are not 0 and differ, and none matches one of
// the light before, over many turns of every ReqI.
TEST(ReactionReferee, TheRequestsOfALightAndTheOneBefore) {
    ReactionReferee referee;
    LightRequests before{};
    for (int light = 0; light < 600; ++light) {
        const LightRequests r = referee.begin_light();
        EXPECT_NE(r.red, 0) << light;
        EXPECT_NE(r.green, 0) << light;
        EXPECT_NE(r.end, 0) << light;
        EXPECT_TRUE(r.red != r.green && r.green != r.end && r.red != r.end) << light;
        for (std::uint8_t earlier : {before.red, before.green, before.end}) {
            EXPECT_TRUE(r.red != earlier && r.green != earlier && r.end != earlier) << light;
        }
        before = r;
    }
}

}  // namespace
