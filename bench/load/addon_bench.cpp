/*
 * Plays the simulator for one add-on process and times it over a loopback socket. bench_addon
 * opens the listener, writes a settings file naming its port, starts the add-on and reads its
 * first packet, which decides the framing of the FramedLink that the phases then share. run_phases
 * goes through handshake, reactions, latency, flood and idle on that one connection, so packets
 * left unread by one phase would be taken for answers in the next. Results collect in one
 * AddonResult, which keeps the figures of earlier phases when a later one fails.
 */
#include "addon_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>

#include "bench_packets.h"
#include "child_process.h"
#include "echo_floor.h"
#include "sim_peer.h"
#include "temp_dir.h"

namespace bp = bench_packets;

namespace {

using clock_type = std::chrono::steady_clock;

// The IS_ISI length is fixed here because that packet is read before the framing is known; the
// next three are byte offsets into packets that FramedLink has already cut out.
constexpr std::size_t ISI_SIZE = 44;
constexpr std::size_t MST_MSG = 4;
constexpr std::size_t BTN_CLICK_ID = 4;
constexpr std::size_t BFN_CLICK_ID = 5;
// The silence that counts as the end of the greeting, and of whatever a mismatched reaction still
// had to send.
constexpr int QUIET_MS = 300;

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// Both framings send a 44-byte IS_ISI; only its size byte differs.
bool read_isi(int fd, std::uint8_t* isi, int timeout_ms) {
    // One deadline covers the whole packet, however many pieces it comes in. recv asks for no more
    // than the missing bytes, so whatever follows the IS_ISI stays in the socket for FramedLink.
    std::size_t got = 0;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (got < ISI_SIZE) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        ssize_t n = ::recv(fd, isi + got, ISI_SIZE - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return isi[1] == 1;
}

// The settings file both add-ons read: lines by number, the rest empty.
std::string settings_for(std::uint16_t port) {
    std::vector<std::string> lines(36);
    lines[1] = "127.0.0.1";
    lines[4] = std::to_string(port);
    lines[7] = "bench-admin";
    lines[10] = "^3Start light ^7in progress";
    lines[13] = "facebook.example/benchteam";
    lines[16] = "www.example.org";
    lines[19] = "^7Drive clean and have fun";
    lines[22] = "^3Server rules";
    lines[23] = "^71. No wrecking";
    lines[24] = "^72. Respect blue flags";
    lines[25] = "^73. Rejoin after a crash";
    lines[26] = "^74. Have fun";
    lines[29] = "^1Bench ^7Server";
    lines[32] = "^2GO";
    lines[35] = "^3!luz";
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// The text ends at its first zero or at the packet's end, so leftover bytes behind the zero do not
// enter the comparison.
std::string mst_line(const std::uint8_t* p, std::size_t length) {
    std::string s;
    for (std::size_t i = MST_MSG; i < length && p[i] != 0; ++i) s += static_cast<char>(p[i]);
    return s;
}

// One expected packet of a reaction.
struct Expect {
    std::uint8_t type;
    int click_id;            // -1: not checked
    const char* line_start;  // for IS_MST: how the line begins; null: not checked
};

// What each reaction must send, as both add-ons are meant to send it.
struct Reaction {
    const char* name;
    std::function<Bytes(Framing)> trigger;
    std::vector<Expect> expected;
};

// The order inside each list matters, because check_reaction compares packet by packet.
std::vector<Reaction> reactions() {
    std::vector<Reaction> list;
    list.push_back({"!fb", [](Framing f) { return bp::command("!fb", f); },
                    {{bp::TYPE_MST, -1, "/msg ^3>> ^7Our facebook is: ^7facebook.example/benchteam"}}});
    list.push_back({"!web", [](Framing f) { return bp::command("!web", f); },
                    {{bp::TYPE_MST, -1, "/msg ^3>> ^7Web page: ^7www.example.org"}}});
    Reaction r1{"!r1", [](Framing f) { return bp::command("!r1", f); }, {}};
    Reaction r0{"!r0", [](Framing f) { return bp::command("!r0", f); }, {}};
    for (int id = 10; id <= 14; ++id) {
        r1.expected.push_back({bp::TYPE_BTN, id, nullptr});
        r0.expected.push_back({bp::TYPE_BFN, id, nullptr});
    }
    list.push_back(r1);
    list.push_back(r0);
    Reaction panel{"welcome panel", [](Framing f) { return bp::new_connection(f); }, {}};
    for (int id = 50; id <= 61; ++id) panel.expected.push_back({bp::TYPE_BTN, id, nullptr});
    const char* separator = "/msg ^3>>^7-----------------------------------------^3<<";
    panel.expected.push_back({bp::TYPE_MST, -1, separator});
    panel.expected.push_back({bp::TYPE_MST, -1, "/msg ^1>> ^7Welcome to ^3^1Bench ^7Server"});
    panel.expected.push_back({bp::TYPE_MST, -1, "/msg ^1>> ^7Commands available: ^3!fb !web !luz !r1 !r0"});
    panel.expected.push_back({bp::TYPE_MST, -1, "/msg ^1>> ^7Our facebook is: ^3facebook.example/benchteam"});
    panel.expected.push_back({bp::TYPE_MST, -1, "/msg ^1>> ^7^7Drive clean and have fun"});
    panel.expected.push_back({bp::TYPE_MST, -1, separator});
    list.push_back(panel);
    return list;
}

// Empty when the reaction matched; else what differed.
std::string check_reaction(FramedLink& link, const Reaction& r, int timeout_ms) {
    const Bytes trigger = r.trigger(link.framing());
    if (!link.send(trigger.data(), trigger.size())) return std::string(r.name) + ": cannot send";
    // Stops at the first difference and leaves the remaining packets unread; the caller drains
    // them, along with any surplus after a full match.
    for (std::size_t i = 0; i < r.expected.size(); ++i) {
        std::size_t length = 0;
        const std::uint8_t* p = link.next(timeout_ms, length);
        const Expect& e = r.expected[i];
        const std::string where = std::string(r.name) + ", packet " + std::to_string(i + 1) + ": ";
        if (p == nullptr) return where + "nothing arrived";
        if (p[1] != e.type) return where + "type " + std::to_string(p[1]) + ", expected " + std::to_string(e.type);
        if (e.click_id >= 0) {
            const std::size_t at = e.type == bp::TYPE_BTN ? BTN_CLICK_ID : BFN_CLICK_ID;
            if (length <= at || p[at] != e.click_id) return where + "wrong ClickID";
        }
        if (e.line_start != nullptr) {
            const std::string line = mst_line(p, length);
            // Only the beginning is compared, so a line may go on after line_start and still
            // match.
            if (line.compare(0, std::strlen(e.line_start), e.line_start) != 0) return where + "line \"" + line + "\"";
        }
    }
    return "";
}

// Counts packets until none completes within `quiet_ms` or the link breaks. The wait starts afresh
// after each packet; with 0 only what has already arrived is taken.
std::size_t drain(FramedLink& link, int quiet_ms) {
    std::size_t count = 0, length = 0;
    while (link.next(quiet_ms, length) != nullptr) ++count;
    return count;
}

// Waits for the IS_MST that answers a "!fb", skipping anything else.
bool await_chat_line(FramedLink& link, int timeout_ms) {
    std::size_t length = 0;
    for (;;) {
        // The timeout applies to each packet, not to the whole wait, so skipped packets prolong
        // it.
        const std::uint8_t* p = link.next(timeout_ms, length);
        if (p == nullptr) return false;
        if (p[1] == bp::TYPE_MST) return true;
    }
}

bool measure_latency(FramedLink& link, pid_t pid, const BenchConfig& config, AddonResult& result) {
    // The echo process lives as long as this object, so its CPU time has to be read before the
    // function returns.
    EchoFloor echo;
    std::string echo_error;
    if (!echo.start(echo_error)) {
        result.error = "latency: " + echo_error;
        return false;
    }
    const Bytes fb = bp::command("!fb", link.framing());
    std::vector<double> samples, floor;
    // Reserved up front so that growing the vectors does not fall between the measured trips.
    samples.reserve(config.latency_count);
    floor.reserve(config.latency_count);
    const ProcUsage addon_before = read_proc_usage(pid);
    const ProcUsage echo_before = read_proc_usage(echo.pid());
    for (std::size_t i = 0; i < config.latency_count; ++i) {
        // Each echo trip is taken right before an add-on trip, so a change in the machine's load
        // touches both series alike.
        const double trip = echo.round_trip();
        if (trip < 0) {
            result.error = "latency: the echo stopped answering";
            return false;
        }
        floor.push_back(trip);
        // The clock starts before the send, so a sample covers the send, the add-on's work and the
        // reading of its answer.
        const auto sent = clock_type::now();
        if (!link.send(fb.data(), fb.size()) || !await_chat_line(link, config.reply_timeout_ms)) {
            result.error = "latency: no answer to \"!fb\" number " + std::to_string(i + 1);
            return false;
        }
        samples.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - sent).count());
    }
    const ProcUsage addon_after = read_proc_usage(pid);
    const ProcUsage echo_after = read_proc_usage(echo.pid());
    // CPU time is spread over all the trips: 0.25 s over 10000 trips gives 25 us each. If either
    // reading of a process is invalid, its figure stays 0.
    const double n = static_cast<double>(config.latency_count);
    if (addon_before.valid && addon_after.valid)
        result.reaction_cpu_us = (addon_after.cpu_seconds - addon_before.cpu_seconds) * 1e6 / n;
    if (echo_before.valid && echo_after.valid) result.echo_cpu_us = (echo_after.cpu_seconds - echo_before.cpu_seconds) * 1e6 / n;
    result.latency_us = summarize(std::move(samples));
    result.echo_us = summarize(std::move(floor));
    return true;
}

// Sends the ignored packets as fast as the socket takes them, then one "!fb";
// the clock stops when its answer is whole.
bool measure_throughput(FramedLink& link, pid_t pid, const BenchConfig& config, AddonResult& result) {
    // With a cycle of 16 this is 4096 packets. Being a multiple of the cycle, the same block can
    // be sent again and again without breaking the sequence, and it is built before the clock
    // starts.
    const std::size_t block_packets = bp::cycle_length() * 256;
    const Bytes block = bp::ignored_stream(0, block_packets, link.framing());
    const Bytes fb = bp::command("!fb", link.framing());
    // An add-on that stops reading would hold a blocking send for ever: a
    // minute without progress ends the phase.
    timeval stall{60, 0};
    ::setsockopt(link.fd(), SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    const ProcUsage before = read_proc_usage(pid);
    const auto start = clock_type::now();
    std::size_t sent = 0;
    while (sent < config.flood_count) {
        const std::size_t n = std::min(block_packets, config.flood_count - sent);
        // Only the last, shorter chunk is built separately: 1000000 packets are 244 blocks and a
        // tail of 576.
        const Bytes tail = n == block_packets ? Bytes{} : bp::ignored_stream(0, n, link.framing());
        const Bytes& chunk = n == block_packets ? block : tail;
        if (!link.send(chunk.data(), chunk.size())) {
            result.error = "throughput: the add-on stopped reading after " + std::to_string(sent) + " packets";
            return false;
        }
        sent += n;
    }
    // TCP keeps the order, so the add-on meets this command only after the whole flood, and its
    // answer shows that the flood was worked through.
    if (!link.send(fb.data(), fb.size()) || !await_chat_line(link, config.flood_timeout_ms)) {
        result.error = "throughput: no answer to the \"!fb\" after the flood";
        return false;
    }
    result.flood_seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    // The added one is the closing "!fb", which is inside the measured time too.
    result.flood_packets_per_second = static_cast<double>(config.flood_count + 1) / result.flood_seconds;
    const ProcUsage after = read_proc_usage(pid);
    if (before.valid && after.valid) result.flood_cpu_seconds = after.cpu_seconds - before.cpu_seconds;
    result.flood_done = true;
    return true;
}

bool measure_idle(FramedLink& link, pid_t pid, const BenchConfig& config, AddonResult& result) {
    const ProcUsage before = read_proc_usage(pid);
    // Nothing is read during the sleep; a packet sent meanwhile waits in the socket for the drain
    // below.
    std::this_thread::sleep_for(std::chrono::seconds(config.idle_seconds));
    const ProcUsage after = read_proc_usage(pid);
    if (!before.valid || !after.valid) {
        result.error = "idle: the add-on's /proc entry went away";
        return false;
    }
    result.idle_cpu_seconds = after.cpu_seconds - before.cpu_seconds;
    result.idle_context_switches = after.context_switches - before.context_switches;
    result.idle_done = true;
    // Unexpected packets set the error but keep the idle figures, which were already taken.
    if (drain(link, 0) != 0) result.error = "idle: the add-on sent packets while idle";
    return true;
}

void run_phases(FramedLink& link, ChildProcess& addon, const BenchConfig& config, AddonResult& result) {
    const Bytes ver = bp::version_reply(link.framing());
    if (!link.send(ver.data(), ver.size())) {
        result.error = "handshake: cannot send IS_VER";
        return;
    }
    // Clears what the add-on sends after the version reply, which would otherwise be compared with
    // the first reaction's packets.
    result.greeting_packets = drain(link, QUIET_MS);

    for (const Reaction& r : reactions()) {
        ++result.reactions_tried;
        const std::string problem = check_reaction(link, r, config.reply_timeout_ms);
        // A mismatch does not end the run: later reactions are still tried, and only the first
        // problem is kept.
        if (problem.empty()) {
            ++result.reactions_ok;
        } else if (result.reaction_problem.empty()) {
            result.reaction_problem = problem;
        }
        // After a match a short silence is enough; after a mismatch the rest of that reaction may
        // still be on its way and would upset the next check.
        drain(link, problem.empty() ? 50 : QUIET_MS);
    }
    if (link.broken()) {
        result.error = "reactions: the link broke";
        return;
    }
    if (!measure_latency(link, addon.pid(), config, result)) return;
    if (!measure_throughput(link, addon.pid(), config, result)) return;
    measure_idle(link, addon.pid(), config, result);
}

}  // namespace

// Takes its own copy because it sorts. No samples give a Summary with `valid` false.
Summary summarize(std::vector<double> samples) {
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // An even count takes the mean of the middle two: 1, 2, 3, 10 gives 2.5.
    s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // The rank counts from 1, hence the subtraction below: 10000 samples give rank 9900 and index
    // 9899, while 10 samples give rank 10, the maximum.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    s.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
    s.max = samples.back();
    s.valid = true;
    return s;
}

AddonResult bench_addon(const AddonLaunch& launch, const BenchConfig& config) {
    AddonResult result;
    result.label = launch.label;
    TempDir dir;
    SimPeer sim;
    // The listener must exist before the add-on starts, since the settings file needs its port.
    if (!sim.listening()) {
        result.error = "cannot listen on 127.0.0.1";
        return result;
    }
    dir.write("orvandel.tovek", settings_for(sim.port()));
    ChildProcess addon;
    const auto started = clock_type::now();
    if (!addon.start(launch.argv, dir.path(), dir.file("stdout.txt"), dir.file("stderr.txt"))) {
        result.error = addon.error();
        return result;
    }
    std::uint8_t isi[ISI_SIZE] = {};
    // Accepting in short turns lets the loop notice an add-on that has already exited instead of
    // sitting out the whole start-up timeout.
    bool accepted = false;
    while (!accepted && addon.running() && ms_since(started) < config.startup_timeout_ms) accepted = sim.accept(20);
    if (!accepted || !read_isi(sim.connection_fd(), isi, config.startup_timeout_ms)) {
        result.error = "start-up: no IS_ISI arrived; stderr: " + dir.read("stderr.txt");
        return result;
    }
    // Start-up runs from just before the process is started until its IS_ISI is complete.
    result.startup_ms = ms_since(started);
    result.connected = true;
    result.framing = framing_of_isi(isi);

    // Exactly the IS_ISI has been consumed, so the link begins on a packet boundary.
    FramedLink link(sim.connection_fd(), result.framing);
    run_phases(link, addon, config, result);

    // Read while the process still has its /proc entry; closing the link next may end it.
    result.end_usage = read_proc_usage(addon.pid());
    // Closing comes before the wait so that the add-on can see its connection end and leave by
    // itself; stop is for one that does not.
    sim.close();
    if (!addon.wait(5000)) addon.stop();
    return result;
}
