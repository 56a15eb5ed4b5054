// The real program in real time against the scripted simulator: a player
// types the light command and the light's packets arrive at their times;
// what arrives during the light is answered only after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
    Bytes packet;
    double at_ms;  // from the light command's chat line
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A pause may be late by scheduling and a loaded machine, never early; the
// small lower slack covers only how the two ends are timed.
constexpr double EARLY_SLACK_MS = 30;
constexpr double LATE_SLACK_MS = 600;

// The add-on's CPU time so far, user and system, in ms; -1 when unreadable.
// Fields 14 and 15 of /proc/PID/stat, counted after the name in parentheses,
// which may itself hold blanks.
double cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // After ")": state (field 3) and ten numbers up to field 13.
    if (std::sscanf(stat.c_str() + name_end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2) {
        return -1;
    }
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// An idle light costs the add-on 0 to 10 ms of CPU here (one clock tick is
// 10 ms); ten times that is the budget. A pause that spins uses seconds.
constexpr double LIGHT_CPU_BUDGET_MS = 100;

void expect_at(const Arrival& a, double from_ms, double to_ms, const std::string& what) {
    EXPECT_GE(a.at_ms, from_ms - EARLY_SLACK_MS) << what << " came too early";
    EXPECT_LE(a.at_ms, to_ms + LATE_SLACK_MS) << what << " came too late";
}

TEST(LightEndToEnd, LampsLightOnTimeAndWhatArrivesMeanwhileWaits) {
    AddonRun run;
    ASSERT_TRUE(run.start_and_connect({{11, "^2Ready?"}, {14, "facebook.example/light"}}));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(await_packet(run.sim, "greeting line " + std::to_string(i + 1)));

    ASSERT_TRUE(run.sim.send(sim_packets::mso("^3!luz", 2)));
    auto chat_line = await_packet(run.sim, "the chat line of !luz");
    ASSERT_TRUE(chat_line);
    const Clock::time_point start = Clock::now();
    const double cpu_before_ms = cpu_ms(run.addon.pid());
    EXPECT_EQ(mst_text(*chat_line), "/msg ^2Ready?");

    // One second into the light a player asks for the facebook text and the
    // simulator asks for a keep-alive answer; both wait for the light's end.
    bool asked = false;
    std::vector<Arrival> arrivals;
    // Each look takes what arrived, timed as it arrives; the wait helper
    // bounds the whole watch and names it when it ends short.
    const auto all_arrived = [&] {
        if (!asked && Clock::now() >= start + std::chrono::seconds(1)) {
            asked = true;
            EXPECT_TRUE(run.sim.send(sim_packets::mso("^3!fb", 2)) && run.sim.send(sim_packets::tiny(0)))
                << "the facebook command and the keep-alive could not be sent";
        }
        if (auto packet = run.sim.next_packet(asked ? 1000 : 50)) {
            arrivals.push_back({*packet, ms_between(start, Clock::now())});
        }
        return arrivals.size() >= 29 || run.sim.peer_closed();
    };
    ASSERT_TRUE(await_true(all_arrived, "27 light packets, the facebook line and the keep-alive answer",
                           light_limit_ms(), 0));
    ASSERT_FALSE(run.sim.peer_closed()) << "the program closed the link";
    ASSERT_EQ(arrivals.size(), 29u);
    const double cpu_after_ms = cpu_ms(run.addon.pid());

    // Behind a launcher the process is not the add-on alone (wine) or runs it
    // many times slower (valgrind): its CPU time says nothing about pauses.
    if (!behind_launcher()) {
        ASSERT_GE(cpu_before_ms, 0) << "cannot read /proc/" << run.addon.pid() << "/stat";
        std::printf("CPU time of the add-on over the light: %.0f ms\n", cpu_after_ms - cpu_before_ms);
        EXPECT_LE(cpu_after_ms - cpu_before_ms, LIGHT_CPU_BUDGET_MS) << "the pauses must sleep, not spin";
    }

    for (int i = 0; i < 14; ++i) expect_at(arrivals[i], 0, 0, "packet " + std::to_string(i + 1) + " of the passes");
    expect_at(arrivals[14], 7000, 7000, "lamp 1 yellow");
    expect_at(arrivals[15], 8000, 8000, "lamp 2 yellow");
    expect_at(arrivals[16], 9000, 9000, "lamp 3 yellow");
    expect_at(arrivals[17], 12301, 14000, "lamp 4 green");
    for (int i = 18; i < 27; ++i) expect_at(arrivals[i], 17301, 19000, "deletion " + std::to_string(i - 17));
    EXPECT_GE(arrivals[18].at_ms - arrivals[17].at_ms, 5000 - EARLY_SLACK_MS) << "green shows for 5 s";

    // The lamps and the last deletion, byte for byte.
    EXPECT_EQ(to_hex(arrivals[14].packet), to_hex(from_hex("10 2D 01 FF 07 00 00 00 A4 2D 26 26 5E 33 95 00")));
    EXPECT_EQ(to_hex(arrivals[17].packet), to_hex(from_hex("10 2D 01 FF 0A 00 00 00 A4 5A 26 26 5E 32 95 00")));
    EXPECT_EQ(to_hex(arrivals[26].packet), to_hex(from_hex("08 2A 01 00 FF 0A 00 00")));

    // Handled in the order they arrived, after the last deletion.
    EXPECT_EQ(mst_text(arrivals[27].packet), "/msg ^3>> ^7Our facebook is: ^7facebook.example/light");
    EXPECT_EQ(to_hex(arrivals[28].packet), to_hex(from_hex("04 03 00 00")));
    EXPECT_GE(arrivals[27].at_ms, arrivals[26].at_ms);
    expect_at(arrivals[27], 17301, 19000, "the facebook line");

    run.sim.close();
    EXPECT_EQ(await_exit(run.addon, "the program's exit after the simulator closed the link"), 255);
}

}  // namespace
