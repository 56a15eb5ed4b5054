// Runs one add-on against the load tool's simulator side on 127.0.0.1 and
// measures it: start-up, the reactions it sends, reaction latency, framing
// throughput, idle cost and what the whole run cost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framed_link.h"
#include "proc_usage.h"

struct AddonLaunch {
    std::string label;
    std::vector<std::string> argv;  // run in a fresh directory holding the settings file
};

struct BenchConfig {
    std::size_t latency_count = 10000;
    std::size_t flood_count = 1000000;
    int idle_seconds = 60;
    int startup_timeout_ms = 30000;
    int reply_timeout_ms = 5000;
    int flood_timeout_ms = 600000;
};

struct Summary {
    bool valid = false;
    double median = 0, p99 = 0, max = 0;
};
// Median, 99th percentile (nearest rank) and maximum of `samples`.
Summary summarize(std::vector<double> samples);

struct AddonResult {
    std::string label;
    std::string error;  // the first phase that failed and why; empty when all ran
    Framing framing = Framing::bytes;
    bool connected = false;
    double startup_ms = 0;
    std::size_t greeting_packets = 0;
    std::size_t reactions_ok = 0;
    std::size_t reactions_tried = 0;
    std::string reaction_problem;  // the first reaction that differed, if any
    Summary latency_us;
    Summary echo_us;  // the loopback echo, taken in turn with latency_us
    double reaction_cpu_us = 0;  // the add-on's CPU time per "!fb" answered
    double echo_cpu_us = 0;      // the echo's CPU time per round trip
    bool flood_done = false;
    double flood_seconds = 0;
    double flood_packets_per_second = 0;
    double flood_cpu_seconds = 0;  // the add-on's own CPU time over the flood
    bool idle_done = false;
    double idle_cpu_seconds = 0;
    std::uint64_t idle_context_switches = 0;
    ProcUsage end_usage;  // read just before the link is closed
};

AddonResult bench_addon(const AddonLaunch& launch, const BenchConfig& config);
