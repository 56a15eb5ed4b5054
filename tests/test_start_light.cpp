// The start light on a clock that keeps its pauses: every packet on the wire
// against hex written from the light's layout, the pauses between them, the
// random delay at the ends of its range; and the program's clock pausing for
// real under signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "chat_commands.h"
#include "child_process.h"
#include "clock.h"
#include "pause_recording_clock.h"
#include "recording_sink.h"
#include "sim_peer.h"
#include "start_light.h"
#include "temp_dir.h"
#include "track_lights.h"

namespace {

// The light's packets, written from its layout. Texts: ^0 black, ^1 red,
// ^3 yellow, ^2 green, each followed by the bullet byte 95.
const char* const LEGEND = "18 2D 01 FF 02 00 10 00 B2 78 0A 05 5E 33 95 20 95 20 95 20 5E 32 95 00";
const char* const FRAME_3 = "0C 2D 01 FF 03 00 10 00 B2 37 0A 41";
const char* const FRAME_4 = "0C 2D 01 FF 04 00 10 00 B2 37 0A 41";
const char* const PANEL_5 = "0C 2D 01 FF 05 00 20 00 B3 38 08 3F";
const char* const PANEL_6 = "0C 2D 01 FF 06 00 20 00 B3 38 08 3F";
const char* const LAMP_1_BLACK = "10 2D 01 FF 07 00 00 00 A4 2D 26 26 5E 30 95 00";
const char* const LAMP_2_BLACK = "10 2D 01 FF 08 00 00 00 A4 3B 26 26 5E 30 95 00";
const char* const LAMP_3_BLACK = "10 2D 01 FF 09 00 00 00 A4 49 26 26 5E 30 95 00";
const char* const LAMP_4_RED = "10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 31 95 00";
const char* const LAMP_1_YELLOW = "10 2D 01 FF 07 00 00 00 A4 2D 26 26 5E 33 95 00";
const char* const LAMP_2_YELLOW = "10 2D 01 FF 08 00 00 00 A4 3B 26 26 5E 33 95 00";
const char* const LAMP_3_YELLOW = "10 2D 01 FF 09 00 00 00 A4 49 26 26 5E 33 95 00";
const char* const LAMP_4_GREEN = "10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00";

std::string hex(const char* literal) { return to_hex(from_hex(literal)); }

std::string deletion_of(int click_id) {
    Bytes bfn = from_hex("08 2A 01 00 FF 00 00 00");
    bfn[5] = static_cast<std::uint8_t>(click_id);
    return to_hex(bfn);
}

std::string pause_of(int ms) { return "pause " + std::to_string(ms); }

std::vector<std::string> lines_in(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; from = at + 1, at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
    }
    return lines;
}

// The whole run as the simulator sees it, pauses in their places, for a
// generator whose first value gives the delay d.
std::vector<std::string> expected_run(int green_pause_ms) {
    std::vector<std::string> run = {
        hex(LEGEND), hex(FRAME_3), hex(FRAME_4), hex(PANEL_5), hex(PANEL_6),
        hex(LAMP_1_BLACK), hex(LAMP_2_BLACK), hex(LAMP_3_BLACK), hex(LAMP_4_RED),
        hex(LEGEND), hex(FRAME_3), hex(FRAME_4), hex(PANEL_5), hex(PANEL_6),
        pause_of(7000), hex(LAMP_1_YELLOW),
        pause_of(1000), hex(LAMP_2_YELLOW),
        pause_of(1000), hex(LAMP_3_YELLOW),
        pause_of(green_pause_ms), hex(LAMP_4_GREEN),
        pause_of(5000),
    };
    for (int id = 2; id <= 10; ++id) run.push_back(deletion_of(id));
    return run;
}

class StartLight : public ::testing::Test {
protected:
    // A source of random numbers that always gives `random_value` and counts its draws.
    RandomSource drawing(int random_value) {
        return [this, random_value] {
            ++random_draws;
            return random_value;
        };
    }
    void take_sent() {
        for (const Bytes& p : sink.take()) events.push_back(to_hex(p));
    }

    RecordingSink sink;
    std::vector<std::string> events;
    int random_draws = 0;
    // Packets sent before each pause are taken from the sink when the pause
    // begins, so the record shows exactly which packets precede which pause.
    PauseRecordingClock clock{[this](int ms) {
        take_sent();
        events.push_back(pause_of(ms));
    }};
    ConnectionTable connections;
};

// A link on which every send fails.
class BrokenSink final : public PacketSink {
    int send_bytes(const unsigned char*, std::size_t) override { return -1; }
};

TEST_F(StartLight, SendsTheTwentySevenPacketsInOrderWithTheirPauses) {
    run_start_light(sink, clock, drawing(0), TrackLights{});
    take_sent();
    EXPECT_EQ(events, expected_run(3301));
    EXPECT_EQ(random_draws, 1) << "one delay per run";
}

// The pauses alone, on a link where every send fails: the run still takes
// every pause in full and returns normally.
struct GreenDelayCase {
    int random_value;
    int green_pause_ms;
    const char* why;
};

TEST(StartLightPauses, GreenDelayCoversItsRangeEvenOnABrokenLink) {
    const GreenDelayCase cases[] = {
        {0, 3301, "d = 1, the shortest wait"},
        {1699, 5000, "d = 1700, the longest wait"},
        {1700, 3301, "the generator's value wraps round the range"},
        {1183, 4484, "a value inside the range"},
        {2147483647, 4448, "the largest generator value stays in range"},
    };
    for (const auto& c : cases) {
        BrokenSink broken;
        PauseRecordingClock clock;
        run_start_light(broken, clock, [&c] { return c.random_value; }, TrackLights{});
        EXPECT_EQ(clock.pauses, (std::vector<int>{7000, 1000, 1000, c.green_pause_ms, 5000})) << c.why;
        EXPECT_EQ(clock.now(), std::chrono::milliseconds(14000 + c.green_pause_ms)) << c.why << ": all on the clock handed in";
    }
}

struct RangeCase {
    int low;
    int high;
    int r;
    int expected;
    const char* why;
};

TEST(RandomInRange, MapsTheGeneratorValueOntoTheInclusiveRange) {
    const RangeCase cases[] = {
        {1, 1700, 0, 1, "zero gives the low end"},
        {1, 1700, 1699, 1700, "the high end is included"},
        {1, 1700, 1700, 1, "one past the width starts again at the low end"},
        {1, 1700, 1804289383, 1184, "a large value is taken modulo the width"},
        {5, 5, 12345, 5, "a range of one value"},
        {-3, 3, 10, 0, "a range across zero"},
    };
    for (const auto& c : cases) {
        int calls = 0;
        const int got = random_in_range(c.low, c.high, [&] {
            ++calls;
            return c.r;
        });
        EXPECT_EQ(got, c.expected) << c.why;
        EXPECT_EQ(calls, 1) << c.why;
    }
}

TEST(MonotonicClockPause, PausesForReal) {
    const auto start = std::chrono::steady_clock::now();
    monotonic_clock().pause(std::chrono::milliseconds(100));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(),
              100);
}

// The program hands the light std::rand, which nothing may seed: a generator
// never seeded draws as one seeded with 1, so every start of the program
// waits the same first delay. Two fresh processes run the program's spine
// with its light on a clock in memory (first_light_probe) and print the
// light's pauses; a seed taken from the time, or any other, shows as a
// first delay other than the one seed 1 gives.
TEST(UnseededGenerator, TwoRunsOfTheProgramDrawTheSameFirstDelay) {
    std::srand(1);
    const int first_value = std::rand();
    const std::string expected = "light pauses: 7000 1000 1000 " + std::to_string(3300 + 1 + first_value % 1700) + " 5000";
    TempDir dir;
    std::string drawn[2];
    for (int run = 0; run < 2; ++run) {
        ChildProcess probe;
        const std::string out = "run" + std::to_string(run) + ".txt";
        ASSERT_TRUE(probe.start({FIRST_LIGHT_PROBE}, dir.path(), dir.file(out), dir.file("err.txt"))) << probe.error();
        ASSERT_EQ(probe.wait(20000), 0) << "run " << run + 1 << " of the probe did not end cleanly";
        for (const std::string& line : lines_in(dir.read(out))) {
            if (line.rfind("light pauses:", 0) == 0) drawn[run] = line;
        }
    }
    EXPECT_EQ(drawn[0], drawn[1]) << "two runs drew different first delays";
    EXPECT_EQ(drawn[0], expected) << "the first delay is not the one of a generator never seeded";
}

// What a screen shows after a series of button packets: buttons by ClickID,
// added by IS_BTN and removed by IS_BFN.
std::vector<int> shown_after(const std::vector<Bytes>& packets) {
    bool shown[256] = {};
    for (const Bytes& p : packets) {
        if (p.size() >= 6 && p[1] == 45) shown[p[4]] = true;
        if (p.size() >= 6 && p[1] == 42 && p[3] == 0) shown[p[5]] = false;
    }
    std::vector<int> ids;
    for (int id = 0; id < 256; ++id)
        if (shown[id]) ids.push_back(id);
    return ids;
}

TEST_F(StartLight, TakesTheFirstInfoButtonAwayWithIt) {
    Settings settings{};
    std::strcpy(settings.info_line_1, "one");
    std::strcpy(settings.info_line_2, "two");

    PauseRecordingClock quiet_clock;

    handle_chat_message(view_of(sim_packets::mso("^3!r1", 2)), settings, connections, sink, quiet_clock, drawing(0));
    handle_chat_message(view_of(sim_packets::mso("^3!luz", 2)), settings, connections, sink, quiet_clock,
                        drawing(0));

    const std::vector<Bytes> packets = sink.take();
    ASSERT_EQ(packets.size(), 5u + 1u + 27u);
    EXPECT_EQ(to_hex(packets[5 + 1 + 8]), hex(LAMP_4_RED)) << "lamp 4 replaces info button 10";
    EXPECT_EQ(shown_after(packets), (std::vector<int>{11, 12, 13, 14}));
}

// The track's own lights in the run. Each step's packets (IS_OCO, 8 bytes:
// Size 8, Type 3C, then action, index, identifier, bulbs) go right after
// the button they match: lamp 4 red (the whole signal drawn), the three
// yellow lamps, lamp 4 green, and the last deletion.
constexpr int TRACK_STEPS = 6;
using TrackPackets = std::vector<const char*>[TRACK_STEPS];

std::vector<std::string> with_track_packets(std::vector<std::string> run, const TrackPackets& after) {
    const std::string matched[TRACK_STEPS] = {hex(LAMP_4_RED),    hex(LAMP_1_YELLOW), hex(LAMP_2_YELLOW),
                                              hex(LAMP_3_YELLOW), hex(LAMP_4_GREEN),  deletion_of(10)};
    for (int i = 0; i < TRACK_STEPS; ++i) {
        auto at = std::find(run.begin(), run.end(), matched[i]);
        EXPECT_NE(at, run.end()) << "the light has no button " << matched[i];
        if (at == run.end()) return run;
        ++at;
        for (const char* packet : after[i]) at = run.insert(at, hex(packet)) + 1;
    }
    return run;
}

struct TrackRunCase {
    TrackLights setting;
    TrackPackets after;
    const char* why;
};

TEST_F(StartLight, TheTracksLightsFollowEachLampRightAfterItsButton) {
    const TrackRunCase cases[] = {
        {{TrackLightsMode::off, 7}, {}, "off: the 27 packets of old, byte for byte, whatever the group"},
        {{TrackLightsMode::main, 0},
         {{"08 3C 00 00 05 F0 FF 00"},
          {"08 3C 00 00 05 F0 FF 01"},
          {"08 3C 00 00 05 F0 FF 03"},
          {"08 3C 00 00 05 F0 FF 07"},
          {"08 3C 00 00 05 F0 FF 08"},
          {"08 3C 00 00 04 00 00 00"}},
         "main lights: 27 + 6"},
        {{TrackLightsMode::layout, 7},
         {{"08 3C 00 00 05 95 07 01", "08 3C 00 00 05 96 07 01", "08 3C 00 00 05 97 07 01"},
          {"08 3C 00 00 05 95 07 03", "08 3C 00 00 05 96 07 03"},
          {},
          {},
          {"08 3C 00 00 05 95 07 08", "08 3C 00 00 05 96 07 08", "08 3C 00 00 05 97 07 08"},
          {"08 3C 00 00 06 95 07 00", "08 3C 00 00 06 96 07 00", "08 3C 00 00 06 97 07 00"}},
         "layout group 7: 27 + 11"},
        {{TrackLightsMode::layout, 63},
         {{"08 3C 00 00 05 95 3F 01", "08 3C 00 00 05 96 3F 01", "08 3C 00 00 05 97 3F 01"},
          {"08 3C 00 00 05 95 3F 03", "08 3C 00 00 05 96 3F 03"},
          {},
          {},
          {"08 3C 00 00 05 95 3F 08", "08 3C 00 00 05 96 3F 08", "08 3C 00 00 05 97 3F 08"},
          {"08 3C 00 00 06 95 3F 00", "08 3C 00 00 06 96 3F 00", "08 3C 00 00 06 97 3F 00"}},
         "layout group 63: 27 + 11"},
    };
    for (const auto& c : cases) {
        events.clear();
        random_draws = 0;
        run_start_light(sink, clock, drawing(1183), c.setting);
        take_sent();
        EXPECT_EQ(events, with_track_packets(expected_run(4484), c.after)) << c.why;
        EXPECT_EQ(random_draws, 1) << c.why;
    }
}

// Read from the packets alone, not from an expected list: what the track
// shows never runs ahead of the buttons, and the simulator gets its lights
// back only once no button of the light is left.
struct SentItem {
    Bytes packet;  // empty for a pause
};

bool is_track_packet(const Bytes& p) { return p.size() == 8 && p[0] == 8 && p[1] == 0x3C; }
bool is_track_green(const Bytes& p) { return is_track_packet(p) && p[4] == 5 && (p[7] & 0x08) != 0; }
bool is_give_back(const Bytes& p) { return is_track_packet(p) && (p[4] == 4 || p[4] == 6); }
bool is_green_lamp(const Bytes& p) { return to_hex(p) == hex(LAMP_4_GREEN); }
bool is_light_deletion(const Bytes& p) { return p.size() == 8 && p[1] == 0x2A && p[3] == 0; }

TEST(StartLightTrack, NoTrackGreenBeforeTheButtonsAndControlGivenBackAfterTheLastDeletion) {
    const TrackLights settings[] = {{TrackLightsMode::main, 0}, {TrackLightsMode::layout, 7}};
    for (const TrackLights& setting : settings) {
        RecordingSink sink;
        std::vector<SentItem> sent;
        PauseRecordingClock clock{[&](int) {
            for (Bytes& p : sink.take()) sent.push_back({p});
            sent.push_back({});
        }};
        run_start_light(sink, clock, [] { return 0; }, setting);
        for (Bytes& p : sink.take()) sent.push_back({p});

        const auto first_of = [&sent](bool (*pred)(const Bytes&)) {
            return std::find_if(sent.begin(), sent.end(), [pred](const SentItem& s) { return pred(s.packet); }) -
                   sent.begin();
        };
        const auto green_lamp = first_of(is_green_lamp);
        const auto track_green = first_of(is_track_green);
        ASSERT_LT(track_green, static_cast<long>(sent.size())) << "the track is never made green";
        EXPECT_LT(green_lamp, track_green) << "the track turned green before the buttons";
        for (auto i = green_lamp; i < track_green; ++i) {
            EXPECT_FALSE(sent[static_cast<std::size_t>(i)].packet.empty()) << "a pause between the two greens";
        }

        long last_deletion = -1;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (is_light_deletion(sent[i].packet)) last_deletion = static_cast<long>(i);
        }
        const auto first_give_back = first_of(is_give_back);
        EXPECT_EQ(last_deletion, 27 + 5 - 1 + (setting.mode == TrackLightsMode::main ? 5 : 8))
            << "the ninth deletion is the 27th packet, after 5 pauses and the track's earlier packets";
        EXPECT_EQ(first_give_back, last_deletion + 1) << "control given back right after the ninth deletion";
        for (std::size_t i = static_cast<std::size_t>(last_deletion) + 1; i < sent.size(); ++i) {
            EXPECT_TRUE(is_give_back(sent[i].packet)) << "only the give-back follows the last deletion";
        }
    }
}

// The chat command hands the light the setting it was given.
TEST_F(StartLight, TheLightCommandRunsWithTheTrackLightsSetting) {
    Settings settings{};
    settings.track_lights = {TrackLightsMode::layout, 63};
    PauseRecordingClock quiet_clock;

    handle_chat_message(view_of(sim_packets::mso("^3!luz", 2)), settings, connections, sink, quiet_clock,
                        drawing(0));

    const std::vector<Bytes> packets = sink.take();
    ASSERT_EQ(packets.size(), 1u + 27u + 11u);
    EXPECT_EQ(to_hex(packets[1 + 8]), hex(LAMP_4_RED));
    EXPECT_EQ(to_hex(packets[1 + 9]), hex("08 3C 00 00 05 95 3F 01")) << "the group's red right after lamp 4";
    EXPECT_EQ(to_hex(packets.back()), hex("08 3C 00 00 06 97 3F 00")) << "the last kind of object given back last";
}

// The program's clock pausing for real, interrupted by signals many times
// over: it still lasts at least as long as asked.
std::atomic<int> signals_caught{0};
extern "C" void count_signal(int) { signals_caught.fetch_add(1); }

TEST(MonotonicClockPause, APauseCutShortBySignalsLastsTheWholeTime) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = count_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: every signal breaks the sleep
    // The handler stays installed: a signal still on its way after the
    // test must not end the test program.
    ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);

    const pthread_t sleeper = pthread_self();
    std::atomic<bool> done{false};
    std::thread interrupter([&] {
        while (!done.load()) {
            pthread_kill(sleeper, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });

    signals_caught = 0;
    const auto start = std::chrono::steady_clock::now();
    monotonic_clock().pause(std::chrono::milliseconds(300));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    done = true;
    interrupter.join();

    EXPECT_GE(signals_caught.load(), 5) << "the sleep was not interrupted, so the test proves nothing";
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 300);
}

TEST(MonotonicClockPause, ReturnsAfterAboutTheTimeAsked) {
    const auto start = std::chrono::steady_clock::now();
    monotonic_clock().pause(std::chrono::milliseconds(120));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 120);
    EXPECT_LT(ms, 1000) << "a pause is not much longer than asked";
}

}  // namespace
