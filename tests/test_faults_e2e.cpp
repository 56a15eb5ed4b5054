// The real program against a hostile or failing simulator: torn packets,
// resets, unframeable sizes, full-size packets, a flood, long silence, the
// process stopped and continued, and sends into a link that is gone. Each
// ends either with the program still serving or with the receive-failure
// line and exit status 255, never with a hang or a death by signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "packet_reader.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const Bytes KEEP_ALIVE = from_hex("04 03 00 00");

// Starts the program, completes the handshake and reads the six greeting lines.
void connect_and_greet(AddonRun& run, std::map<int, std::string> values = {}) {
    ASSERT_TRUE(run.start_and_connect(std::move(values)));
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(await_packet(run.sim, "greeting line " + std::to_string(i + 1)));
    }
}

// The five deletions of "!r0", 08 2A 01 00 FF 0A..0E 00 00.
void expect_info_deletions(SimPeer& sim) {
    const char* const want[] = {"08 2A 01 00 FF 0A 00 00", "08 2A 01 00 FF 0B 00 00", "08 2A 01 00 FF 0C 00 00",
                                "08 2A 01 00 FF 0D 00 00", "08 2A 01 00 FF 0E 00 00"};
    for (const char* hex : want) {
        auto p = await_packet(sim, std::string("the !r0 deletion ") + hex);
        ASSERT_TRUE(p);
        EXPECT_EQ(to_hex(*p), to_hex(from_hex(hex)));
    }
}

void expect_keep_alive_answer(SimPeer& sim, int limit_ms = reply_limit_ms()) {
    auto p = await_packet(sim, "the keep-alive answer", limit_ms);
    ASSERT_TRUE(p);
    EXPECT_EQ(to_hex(*p), "04 03 00 00");
}

// Nothing more arrives: the link stays quiet for `ms`.
void expect_quiet(SimPeer& sim, int ms) {
    auto p = sim.next_packet(ms);
    EXPECT_FALSE(p) << "unexpected " << to_hex(*p);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A chat packet of exactly 255 bytes whose text fills Msg with no zero byte.
Bytes full_size_chat(const std::string& head) {
    Bytes p(255, 'x');
    p[0] = 255;
    p[1] = 11;
    p[2] = 0;
    p[3] = 0;
    p[4] = 0;
    p[5] = 0;
    p[6] = 1;
    p[7] = 1;
    for (std::size_t i = 0; i < head.size(); ++i) p[8 + i] = static_cast<std::uint8_t>(head[i]);
    return p;
}

TEST(FaultsE2E, SimulatorClosingInTheMiddleOfAPacketEndsWithoutHandingItOut) {
    AddonRun run;
    connect_and_greet(run);
    const Bytes whole = sim_packets::mso("^1!r0", 1);
    const Bytes torn = sim_packets::mso("^1!r0", 1);
    ASSERT_TRUE(run.sim.send(whole + Bytes(torn.begin(), torn.begin() + 10)));
    // Half-close: the program reads the end of the stream, and what it sends
    // afterwards can still be seen here.
    ASSERT_EQ(::shutdown(run.sim.connection_fd(), SHUT_WR), 0);
    expect_info_deletions(run.sim);
    EXPECT_TRUE(await_closed(run.sim, "the program to close the link, the torn chat line unanswered"));
    EXPECT_EQ(run.sim.pending(), 0u);
    expect_receive_failure_end(run, {closed_line(run)});
}

TEST(FaultsE2E, ConnectionResetEndsWithReceiveFailure) {
    AddonRun run;
    connect_and_greet(run);
    run.sim.reset();
    // Wine's sockets hand a reset on as the end of the stream.
    if (windows_program()) {
        expect_receive_failure_end(run, {reset_line(run), closed_line(run)});
    } else {
        expect_receive_failure_end(run, {reset_line(run)});
    }
}

struct SizeZeroCase {
    const char* name;
    Bytes first;   // sent, then the program gets time to handle it
    Bytes second;  // sent afterwards; holds the Size of 0
    int deletions; // "!r0" reactions expected before the end
    const char* why;
};

TEST(FaultsE2E, SizeOfZeroEndsWithReceiveFailureAndNothingHandedOutAgain) {
    const Bytes r0 = sim_packets::mso("^1!r0", 1);
    const Bytes zero = from_hex("00 0B 00 00 00 00 01 01 5E 31 21 72 30 00 00 00");
    const SizeZeroCase cases[] = {
        {"first packet", {}, zero, 0, "a stream that starts unframeable"},
        {"same send", r0 + zero, {}, 1, "the chat line before it is handled once, then the stream ends"},
        {"later send", r0, zero, 1, "a zero arriving on its own after a handled packet must not repeat it"},
        {"lone zero byte", r0, Bytes{0}, 1, "a single zero byte is enough to end the framing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        AddonRun run;
        connect_and_greet(run);
        if (!c.first.empty()) {
            ASSERT_TRUE(run.sim.send(c.first));
        }
        if (!c.second.empty()) {
            if (c.deletions > 0) expect_info_deletions(run.sim);
            ASSERT_TRUE(run.sim.send(c.second));
        } else if (c.deletions > 0) {
            expect_info_deletions(run.sim);
        }
        EXPECT_TRUE(await_closed(run.sim, "the program to close the link after the Size of 0, sending nothing more"));
        EXPECT_EQ(run.sim.pending(), 0u);
        expect_receive_failure_end(run);
    }
}

TEST(FaultsE2E, PacketsOfTheFullSize255AreFramedAcrossTheBuffer) {
    AddonRun run;
    connect_and_greet(run, {{23, "abc"}});
    // One send that the program takes in receives as large as the reader's
    // room: 1,020 bytes, then 1,010, then 245. The filler sizes put the first
    // HEAD bytes of each chat packet (its header and the "^1" or "L " before
    // the '!') at the end of one receive and its command in the next, so the
    // reader must move the part it holds to the head of its buffer and frame
    // the packet whole from both receives. The chat texts fill Msg to the end
    // with no zero byte.
    constexpr std::size_t ROOM = PacketReader::BUFFER_SIZE;
    constexpr std::size_t HEAD = 10;
    const Bytes first_chat = full_size_chat("^1!r0");
    const Bytes second_chat = full_size_chat("L !r1");
    const Bytes before_first = sim_packets::filler(38, 255) + sim_packets::filler(38, 255) +
                               sim_packets::filler(38, 255) + sim_packets::filler(38, ROOM - 3 * 255 - HEAD);
    // After the move the first chat packet heads the buffer: what follows it
    // up to the second one fills the room but for that one's HEAD bytes.
    const Bytes before_second = sim_packets::filler(38, 255) + sim_packets::filler(38, 255) +
                                sim_packets::filler(38, ROOM - HEAD - 3 * 255 - KEEP_ALIVE.size()) + KEEP_ALIVE;
    ASSERT_EQ(before_first.size(), ROOM - HEAD);
    ASSERT_EQ(first_chat.size() + before_second.size(), ROOM - HEAD);
    ASSERT_TRUE(run.sim.send(before_first + first_chat + before_second + second_chat));
    expect_info_deletions(run.sim);
    expect_keep_alive_answer(run.sim);
    auto first_button = await_packet(run.sim, "info button 1");
    ASSERT_TRUE(first_button);
    EXPECT_EQ(to_hex(*first_button), to_hex(from_hex("10 2D 01 FF 0A 00 10 00 96 82 32 05 61 62 63 00")));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(await_packet(run.sim, "info button " + std::to_string(i + 2)));
    expect_quiet(run.sim, 300);
    EXPECT_TRUE(run.addon.running());
}

TEST(FaultsE2E, PacketsShorterThanTheHeaderAreNeitherChatLinesNorKeepAlives) {
    AddonRun run;
    connect_and_greet(run);
    // Packets of 1, 2 and 3 bytes have no type of their own; nothing of the
    // chat line before them may stand in for it.
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^1!r0", 1) + from_hex("01") + from_hex("02 0B") +
                             from_hex("03 03 00") + KEEP_ALIVE));
    expect_info_deletions(run.sim);
    expect_keep_alive_answer(run.sim);
    expect_quiet(run.sim, 300);
    EXPECT_TRUE(run.addon.running());
}

// An urgent byte (TCP out-of-band data) is an exceptional condition on the
// socket and no part of the stream: the link ends as failed, with its one
// line, and nothing is sent again.
TEST(FaultsE2E, AnUrgentByteEndsTheLinkAsFailed) {
    AddonRun run;
    connect_and_greet(run);
    const char urgent = '!';
    ASSERT_EQ(::send(run.sim.connection_fd(), &urgent, 1, MSG_OOB), 1);
    auto late = run.sim.next_packet(startup_timeout_ms());
    EXPECT_FALSE(late) << "sent after the urgent byte: " << to_hex(*late);
    EXPECT_TRUE(run.sim.peer_closed()) << "the program closes the link as it ends";
    expect_receive_failure_end(run);
    EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{RECEIVE_FAILURE});
}

// Peak resident memory of a process in kB, from /proc; 0 where unreadable.
long peak_memory_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

TEST(FaultsE2E, FloodOfAMillionPacketsIsKeptUpWithInFlatMemory) {
    AddonRun run;
    connect_and_greet(run);
    // Give the program a first taste of every path the flood takes, so that
    // the memory measured before already holds its code and stack.
    Bytes block;
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 9) {
            block = block + sim_packets::mso("^7Player^7: no command here", 10);  // a chat line, no command
        } else {
            block = block + sim_packets::filler(38, static_cast<std::uint8_t>(8 + 4 * (i % 10)));
        }
    }
    ASSERT_TRUE(run.sim.send(block));
    ASSERT_TRUE(run.sim.send(KEEP_ALIVE));
    expect_keep_alive_answer(run.sim);
    const long before_kb = peak_memory_kb(run.addon.pid());

    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(run.sim.send(block)) << "block " << i;
    // Handled in order after the flood: the deletions, then the answer.
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^1!r0", 1) + KEEP_ALIVE));
    expect_info_deletions(run.sim);
    expect_keep_alive_answer(run.sim, flood_limit_ms());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long after_kb = peak_memory_kb(run.addon.pid());

    std::printf("flood: 1000000 packets (%zu bytes) in %.2f s, %.0f packets/s; peak memory %ld kB -> %ld kB\n",
                block.size() * 1000, seconds, 1e6 / seconds, before_kb, after_kb);
    RecordProperty("flood_seconds", std::to_string(seconds));
    EXPECT_TRUE(run.addon.running());
    // Behind a launcher such as wine the process measured is the launcher's.
    if (before_kb > 0 && !behind_launcher()) {
        // Nothing is allocated per packet: the peak may move by a few pages.
        EXPECT_LE(after_kb - before_kb, 512) << "peak memory grew during the flood";
    }
}

TEST(FaultsE2E, SendAfterTheSimulatorHasGoneEndsWithReceiveFailureNotSigpipe) {
    AddonRun run;
    connect_and_greet(run, {{23, "abc"}});
    // Ten "!r1" in one go, then the simulator is gone: the first button that
    // arrives draws a reset, and the 49 sends after it meet a dead link.
    Bytes many;
    for (int i = 0; i < 10; ++i) many = many + sim_packets::mso("^1!r1", 1);
    ASSERT_TRUE(run.sim.send(many));
    run.sim.close();
    // The end of the stream, or the reset the first button drew, whichever is read first.
    expect_receive_failure_end(run, {closed_line(run), reset_line(run)});
}

TEST(FaultsE2E, SignalStopAndContinueWhileIdleKeepsServing) {
    AddonRun run;
    connect_and_greet(run);
    run.addon.signal(SIGSTOP);
    ASSERT_TRUE(run.sim.send(KEEP_ALIVE + sim_packets::mso("^1!r0", 1)));
    expect_quiet(run.sim, 1500);  // stopped: nothing is read or answered
    run.addon.signal(SIGCONT);
    expect_keep_alive_answer(run.sim);
    expect_info_deletions(run.sim);
    EXPECT_TRUE(run.addon.running());
}

TEST(FaultsE2E, SignalStopAndContinueDuringTheStartLightCutsNoPauseShort) {
    AddonRun run;
    connect_and_greet(run, {{11, "^2Ready?"}});
    ASSERT_TRUE(run.sim.send(sim_packets::mso("^3!luz", 2)));
    auto chat_line = await_packet(run.sim, "the chat line of !luz");
    ASSERT_TRUE(chat_line);
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(mst_text(*chat_line), "/msg ^2Ready?");

    auto ms_since_start = [&start] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    std::vector<double> at;
    bool stopped_in_first_pause = false;
    bool stopped_in_last_pause = false;
    // The light, and the 5 s it is stopped for.
    while (at.size() < 27 && ms_since_start() < light_limit_ms() + 5000) {
        // Stopped for 3 s inside the 7-second pause, and for 2 s inside the
        // 5-second pause after the green lamp.
        if (!stopped_in_first_pause && ms_since_start() >= 1000) {
            run.addon.signal(SIGSTOP);
            std::this_thread::sleep_for(3s);
            run.addon.signal(SIGCONT);
            stopped_in_first_pause = true;
        }
        if (!stopped_in_last_pause && at.size() == 18) {
            run.addon.signal(SIGSTOP);
            std::this_thread::sleep_for(2s);
            run.addon.signal(SIGCONT);
            stopped_in_last_pause = true;
        }
        if (run.sim.next_packet(50)) at.push_back(ms_since_start());
        ASSERT_FALSE(run.sim.peer_closed());
    }
    ASSERT_EQ(at.size(), 27u) << "waited for the 27 light packets within " << light_limit_ms() + 5000 << " ms";
    ASSERT_TRUE(stopped_in_first_pause && stopped_in_last_pause);

    // Only lateness is allowed; the slack covers how the two ends are timed.
    const double slack = 30;
    EXPECT_GE(at[14], 7000 - slack) << "lamp 1 yellow";
    EXPECT_GE(at[15] - at[14], 1000 - slack) << "lamp 2 yellow";
    EXPECT_GE(at[16] - at[15], 1000 - slack) << "lamp 3 yellow";
    EXPECT_GE(at[17] - at[16], 3301 - slack) << "lamp 4 green";
    EXPECT_GE(at[18] - at[17], 5000 - slack) << "the deletions";
    EXPECT_GE(at[26], 17301 - slack);

    ASSERT_TRUE(run.sim.send(KEEP_ALIVE));
    expect_keep_alive_answer(run.sim);
    EXPECT_TRUE(run.addon.running());
}

}  // namespace
