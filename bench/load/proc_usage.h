// What a running process has cost so far, read from /proc (Linux): CPU time
// of all its threads, context switches of all its threads, and its peak
// resident memory.
#pragma once

#include <cstdint>
#include <sys/types.h>

struct ProcUsage {
    bool valid = false;
    double cpu_seconds = 0;          // run time of the live threads, nanosecond-exact
    double cpu_seconds_ticks = 0;    // user + system of the process in clock ticks, exited threads included
    std::uint64_t context_switches = 0;  // voluntary + involuntary, all threads
    std::uint64_t peak_rss_kib = 0;  // VmHWM
    std::uint64_t rss_kib = 0;       // VmRSS now
    int threads = 0;
};

ProcUsage read_proc_usage(pid_t pid);
