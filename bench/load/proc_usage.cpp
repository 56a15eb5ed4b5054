#include "proc_usage.h"

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::uint64_t field_of(const std::string& status_path, const std::string& key, bool& found) {
    std::ifstream in(status_path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            found = true;
            return std::stoull(line.substr(key.size() + 1));
        }
    }
    return 0;
}

}  // namespace

// The scheduler's per-thread run time (schedstat, in nanoseconds) rather than
// the tick-based times of stat: an idle add-on uses far less than one tick.
ProcUsage read_proc_usage(pid_t pid) {
    ProcUsage u;
    const std::string base = "/proc/" + std::to_string(pid);
    bool found = false;
    u.peak_rss_kib = field_of(base + "/status", "VmHWM", found);
    u.rss_kib = field_of(base + "/status", "VmRSS", found);
    if (!found) return u;
    DIR* tasks = ::opendir((base + "/task").c_str());
    if (tasks == nullptr) return u;
    std::uint64_t run_ns = 0;
    while (dirent* e = ::readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = base + "/task/" + e->d_name;
        std::ifstream sched(task + "/schedstat");
        std::uint64_t ns = 0;
        if (sched >> ns) run_ns += ns;
        bool seen = false;
        u.context_switches += field_of(task + "/status", "voluntary_ctxt_switches", seen);
        u.context_switches += field_of(task + "/status", "nonvoluntary_ctxt_switches", seen);
        ++u.threads;
    }
    ::closedir(tasks);
    u.cpu_seconds = static_cast<double>(run_ns) / 1e9;
    // utime and stime are fields 14 and 15; the command name in field 2 may
    // hold spaces, so count from its closing parenthesis.
    std::ifstream stat(base + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(all.substr(close + 2));
        std::string skip;
        for (int field = 3; field < 14; ++field) rest >> skip;
        std::uint64_t utime = 0, stime = 0;
        rest >> utime >> stime;
        u.cpu_seconds_ticks = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    u.valid = true;
    return u;
}
