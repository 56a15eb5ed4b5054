// The side-by-side table of the add-ons, in Markdown, with the ratios and
// the targets that Vistrelle's own figures are held to.
#pragma once

#include <ostream>
#include <string>

#include "addon_bench.h"

struct RunInfo {
    std::string date_utc;
    std::string machine;
    std::string command;
    std::string load_average;
    BenchConfig config;
};

std::string machine_description();
std::string utc_now();
// The first field of /proc/loadavg: how busy the machine was besides the run.
std::string load_average();

void write_report(std::ostream& out, const RunInfo& run, const AddonResult& ours, const AddonResult& peer);
