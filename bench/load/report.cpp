/*
 * Turns the results of the two runs into a Markdown report and supplies the facts about the
 * machine that head it. write_report first gathers finished text cells into rows, then prints the
 * table and, last, a note for whatever went wrong. A cell depends on its own add-on's phase having
 * run, a ratio on both, a target on ours at least, so a peer that was not run leaves gaps and the
 * report still comes out. The helpers above it only format, so the measured values reach the
 * comparisons unrounded.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/utsname.h>
#include <thread>

namespace {

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Rounds to the nearest whole number and groups by thousands: a comma goes in wherever the digits
// still to come are a multiple of 3, so 1234567.6 becomes "1,234,568". For figures of zero or
// more; a minus sign would count as a digit.
std::string grouped(double v) {
    std::string digits = std::to_string(static_cast<long long>(v + 0.5));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// How many times better `ours` is than `peer`, for a figure where lower is
// better (or higher, with `higher_better`).
std::string ahead_by(double ours, double peer, bool higher_better = false) {
    // A figure of zero has no meaningful ratio and may be the divisor, so the cell stays empty.
    if (ours <= 0 || peer <= 0) return "";
    // Turned so that above 1 means `ours` is better: 50 µs against the peer's 600 gives "12.0×",
    // 400 against 500 gives "1.25×". Below 1 means it is behind.
    const double r = higher_better ? ours / peer : peer / ours;
    return fixed(r, r < 10 ? 2 : 1) + "×";
}

// Each reading can fall short: the nanosecond sum misses threads that have exited, and the tick
// count misses work smaller than a tick. The larger one is the closer figure.
double run_cpu(const AddonResult& r) { return std::max(r.end_usage.cpu_seconds, r.end_usage.cpu_seconds_ticks); }

std::string verdict(bool met, const std::string& detail) { return (met ? "met" : "**missed**") + (detail.empty() ? "" : " (" + detail + ")"); }

// One table line, already formatted; the fields stand in the order of the columns.
struct Row {
    std::string measure, ours, peer, ratio, target;
};

}  // namespace

std::string machine_description() {
    std::string model = "unknown CPU";
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            model = line.substr(line.find(':') + 2);
            // The file repeats the model for each logical CPU; the first one stands for all.
            break;
        }
    }
    utsname u{};
    ::uname(&u);
    return std::to_string(std::thread::hardware_concurrency()) + " cores, " + model + ", " + u.sysname + " " +
           u.release + " " + u.machine;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one_minute;
    in >> one_minute;
    // The number is kept as the kernel's own text. If the file cannot be read the string stays
    // empty and "unknown" is shown.
    return one_minute.empty() ? "unknown" : one_minute;
}

std::string utc_now() {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&t));
    return buf;
}

void write_report(std::ostream& out, const RunInfo& run, const AddonResult& ours, const AddonResult& peer) {
    const auto& c = run.config;
    // The two spaces before the newline are Markdown's hard line break; without them these lines
    // would run together into one paragraph.
    out << "Date: " << run.date_utc << "  \n";
    out << "Machine: " << run.machine << "  \n";
    out << "Command: `" << run.command << "`  \n";
    out << "Load average (1 min) at the start: " << run.load_average << "  \n";
    out << "Counts: " << grouped(static_cast<double>(c.latency_count)) << " \"!fb\" one at a time; "
        << grouped(static_cast<double>(c.flood_count)) << " ignored packets then one \"!fb\"; " << c.idle_seconds
        << " s idle\n\n";

    std::vector<Row> rows;
    // Applies the same `get` to both results, so the two columns cannot differ in format. Ratio
    // and target come in ready-made, and rows print in the order of these calls.
    auto both = [&](const std::string& m, auto get, const std::string& ratio, const std::string& target) {
        rows.push_back({m, get(ours), get(peer), ratio, target});
    };
    // `s` is computed before `ok` is looked at, so the formatting must cope with a phase that
    // never ran.
    auto text_if = [](bool ok, const std::string& s) { return ok ? s : std::string("n/a"); };

    both("Framing it speaks", [](const AddonResult& r) { return r.connected ? std::string(framing_name(r.framing)) : "n/a"; }, "", "");
    both("Reactions as expected", [](const AddonResult& r) {
        return r.reactions_tried ? std::to_string(r.reactions_ok) + " of " + std::to_string(r.reactions_tried) : std::string("n/a");
    }, "", "");
    both("Start-up to IS_ISI, ms", [&](const AddonResult& r) { return text_if(r.connected, fixed(r.startup_ms, 1)); },
         ahead_by(ours.startup_ms, peer.startup_ms), "");

    const bool lat = ours.latency_us.valid && peer.latency_us.valid;
    both("Reaction median, µs", [&](const AddonResult& r) { return text_if(r.latency_us.valid, fixed(r.latency_us.median, 1)); },
         lat ? ahead_by(ours.latency_us.median, peer.latency_us.median) : "", "");
    std::string p99_target;
    if (ours.latency_us.valid && ours.echo_us.valid) {
        // The limit follows the echo measured in our own run: an echo p99 of 20 µs allows 40. With
        // ours at 35 that is met, while a peer at 300 misses the second target, which needs 350.
        const double limit = 2 * ours.echo_us.p99;
        p99_target = verdict(ours.latency_us.p99 <= limit, "≤ 2× echo p99 = " + fixed(limit, 1) + " µs");
        if (peer.latency_us.valid)
            p99_target += "; " + verdict(peer.latency_us.p99 >= 10 * ours.latency_us.p99, "≥ 10× below the peer");
    }
    both("Reaction p99, µs", [&](const AddonResult& r) { return text_if(r.latency_us.valid, fixed(r.latency_us.p99, 1)); },
         lat ? ahead_by(ours.latency_us.p99, peer.latency_us.p99) : "", p99_target);
    both("Reaction max, µs", [&](const AddonResult& r) { return text_if(r.latency_us.valid, fixed(r.latency_us.max, 1)); },
         lat ? ahead_by(ours.latency_us.max, peer.latency_us.max) : "", "");
    auto echo = [&](const AddonResult& r) {
        return text_if(r.echo_us.valid, fixed(r.echo_us.median, 1) + " / " + fixed(r.echo_us.p99, 1) + " / " + fixed(r.echo_us.max, 1));
    };
    both("Loopback echo alongside (floor): median / p99 / max, µs", echo, "", "");
    // The ratio compares the reaction figures as they stand; the echo's share is shown in brackets
    // but not subtracted.
    both("CPU per reaction, µs (the echo's per round trip)", [&](const AddonResult& r) {
        return text_if(r.latency_us.valid, fixed(r.reaction_cpu_us, 1) + " (" + fixed(r.echo_cpu_us, 1) + ")");
    }, lat ? ahead_by(ours.reaction_cpu_us, peer.reaction_cpu_us) : "", "");

    const bool flood = ours.flood_done && peer.flood_done;
    // The target tests the unrounded rate: 999,999.6 prints as 1,000,000 and is still missed.
    both("Framing throughput, packets/s", [&](const AddonResult& r) { return text_if(r.flood_done, grouped(r.flood_packets_per_second)); },
         flood ? ahead_by(ours.flood_packets_per_second, peer.flood_packets_per_second, true) : "",
         ours.flood_done ? verdict(ours.flood_packets_per_second >= 1e6, "≥ 1,000,000") : "");
    // On a shared machine the wall-clock rate also measures the other load;
    // per CPU second it measures the add-on's own work.
    auto per_cpu = [&](const AddonResult& r) {
        // The extra packet is the closing "!fb". The zero case matters even for a cell that shows
        // n/a, because grouped() runs anyway and an infinite rate cannot be converted to an
        // integer; it also makes ahead_by leave the ratio empty.
        return r.flood_cpu_seconds > 0 ? static_cast<double>(c.flood_count + 1) / r.flood_cpu_seconds : 0.0;
    };
    both("Framed per CPU second of the add-on, packets", [&](const AddonResult& r) {
        return text_if(r.flood_done && r.flood_cpu_seconds > 0, grouped(per_cpu(r)));
    }, flood ? ahead_by(per_cpu(ours), per_cpu(peer), true) : "", "");
    both("Flood until its \"!fb\" answer, s", [&](const AddonResult& r) { return text_if(r.flood_done, fixed(r.flood_seconds, 3)); },
         flood ? ahead_by(ours.flood_seconds, peer.flood_seconds) : "", "");

    const bool usage = ours.end_usage.valid && peer.end_usage.valid;
    std::string rss_target;
    if (ours.end_usage.valid) {
        // Compared in KiB: 3072 is met and 3073 is missed, though both print as 3.00 MiB.
        rss_target = verdict(ours.end_usage.peak_rss_kib <= 3 * 1024, "≤ 3 MiB");
        if (peer.end_usage.valid)
            rss_target += "; " + verdict(peer.end_usage.peak_rss_kib >= 10 * ours.end_usage.peak_rss_kib, "≥ 10× below the peer");
    }
    both("Peak resident memory, MiB", [&](const AddonResult& r) {
        return text_if(r.end_usage.valid, fixed(static_cast<double>(r.end_usage.peak_rss_kib) / 1024, 2));
    }, usage ? ahead_by(static_cast<double>(ours.end_usage.peak_rss_kib), static_cast<double>(peer.end_usage.peak_rss_kib)) : "",
         rss_target);
    both("CPU over the whole run, s", [&](const AddonResult& r) { return text_if(r.end_usage.valid, fixed(run_cpu(r), 3)); },
         usage ? ahead_by(run_cpu(ours), run_cpu(peer)) : "", "");
    both("Threads at the end", [&](const AddonResult& r) { return text_if(r.end_usage.valid, std::to_string(r.end_usage.threads)); }, "", "");

    const bool idle = ours.idle_done && peer.idle_done;
    const std::string idle_label = " over " + std::to_string(c.idle_seconds) + " idle s";
    // Whole 5-second waits that fit in the idle phase, by integer division: 60 s gives 12, and so
    // does 62. The target below allows two switches more, here 14.
    const std::uint64_t waits = static_cast<std::uint64_t>(c.idle_seconds) / 5;
    both("CPU" + idle_label + ", ms", [&](const AddonResult& r) { return text_if(r.idle_done, fixed(r.idle_cpu_seconds * 1000, 3)); },
         idle ? ahead_by(ours.idle_cpu_seconds, peer.idle_cpu_seconds) : "", "");
    both("Context switches" + idle_label, [&](const AddonResult& r) { return text_if(r.idle_done, std::to_string(r.idle_context_switches)); },
         idle ? ahead_by(static_cast<double>(ours.idle_context_switches), static_cast<double>(peer.idle_context_switches)) : "",
         ours.idle_done ? verdict(ours.idle_context_switches <= waits + 2,
                                  "one wake-up per 5-second wait: ≤ " + std::to_string(waits + 2))
                        : "");

    out << "| Measure | " << ours.label << " | " << peer.label << " | " << ours.label << " ahead by | Target for "
        << ours.label << " |\n";
    out << "|---|---:|---:|---:|---|\n";
    // Cells go in unescaped, so no label or text may contain a pipe character.
    for (const Row& r : rows) out << "| " << r.measure << " | " << r.ours << " | " << r.peer << " | " << r.ratio << " | " << r.target << " |\n";

    // The same strings decide main's exit code: after a report it returns 1 exactly when at least
    // one of these notes was printed.
    auto notes = [&](const AddonResult& r) {
        if (!r.error.empty()) out << "- " << r.label << ": " << r.error << "\n";
        if (!r.reaction_problem.empty()) out << "- " << r.label << ", first reaction that differed: " << r.reaction_problem << "\n";
    };
    notes(ours);
    notes(peer);
}
