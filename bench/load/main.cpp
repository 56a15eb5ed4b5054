// The benchmark's load tool: plays the simulator on 127.0.0.1 for the
// Vistrelle add-on and for the comparison peer in turn, and prints the
// side-by-side table.
//
//   vistrelle_bench --ours PROGRAM [--peer PROGRAM [ARGS...]] [--latency N]
//                   [--flood N] [--idle SECONDS] [--command TEXT] [--out FILE]
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "addon_bench.h"
#include "report.h"

namespace {

// The add-ons run in a directory of their own, so paths given relative to
// here are made absolute.
std::string absolute_if_file(const std::string& arg) {
    if (arg.find('/') == std::string::npos) return arg;
    char resolved[PATH_MAX];
    return ::realpath(arg.c_str(), resolved) != nullptr ? std::string(resolved) : arg;
}

int usage() {
    std::cerr << "usage: vistrelle_bench --ours PROGRAM [--peer PROGRAM [ARGS...]] [--latency N] [--flood N]\n"
                 "                       [--idle SECONDS] [--command TEXT] [--out FILE]\n";
    return 2;
}

std::string describe(const AddonResult& r) {
    std::ostringstream s;
    s << r.label << ": ";
    if (!r.connected) return s.str() + r.error;
    s << "start-up " << r.startup_ms << " ms, " << r.greeting_packets << " greeting packets, reactions "
      << r.reactions_ok << "/" << r.reactions_tried;
    if (r.latency_us.valid) s << ", p99 " << r.latency_us.p99 << " µs";
    if (r.flood_done) s << ", " << static_cast<long long>(r.flood_packets_per_second) << " packets/s";
    if (!r.error.empty()) s << "; " << r.error;
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    AddonLaunch ours{"Vistrelle", {}};
    AddonLaunch peer{"node-insim peer", {}};
    BenchConfig config;
    RunInfo run;
    std::string out_path;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--ours") {
            ours.argv = {absolute_if_file(value())};
        } else if (a == "--peer") {
            // Everything up to the next option is the peer's command line.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) peer.argv.push_back(absolute_if_file(argv[++i]));
        } else if (a == "--latency") {
            config.latency_count = std::strtoul(value().c_str(), nullptr, 10);
        } else if (a == "--flood") {
            config.flood_count = std::strtoul(value().c_str(), nullptr, 10);
        } else if (a == "--idle") {
            config.idle_seconds = std::atoi(value().c_str());
        } else if (a == "--command") {
            run.command = value();
        } else if (a == "--out") {
            out_path = value();
        } else {
            return usage();
        }
    }
    if (ours.argv.empty() || ours.argv[0].empty() || config.latency_count == 0) return usage();

    run.date_utc = utc_now();
    run.machine = machine_description();
    run.load_average = load_average();
    run.config = config;

    std::cerr << "running " << ours.label << std::endl;
    const AddonResult our_result = bench_addon(ours, config);
    std::cerr << describe(our_result) << std::endl;
    // Without a peer (for profiling one's own add-on) its column stays n/a.
    AddonResult peer_result;
    peer_result.label = peer.label;
    if (!peer.argv.empty()) {
        std::cerr << "running " << peer.label << std::endl;
        peer_result = bench_addon(peer, config);
        std::cerr << describe(peer_result) << std::endl;
    } else {
        peer_result.error = "not run";
    }

    std::ostringstream table;
    write_report(table, run, our_result, peer_result);
    std::cout << table.str() << std::flush;
    if (!out_path.empty()) {
        std::ofstream file(out_path);
        file << table.str();
    }
    // Success means both add-ons ran every phase and reacted as expected;
    // the targets are reported, not enforced.
    const bool complete = our_result.error.empty() && peer_result.error.empty() &&
                          our_result.reaction_problem.empty() && peer_result.reaction_problem.empty();
    return complete ? 0 : 1;
}
