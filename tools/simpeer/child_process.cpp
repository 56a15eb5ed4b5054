#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::~ChildProcess() { stop(); }

namespace {

// What the child tells the parent through the pipe when a step before exec
// fails: which step and its errno. Written in one write of a few bytes, so
// it arrives whole or not at all.
struct ChildFailure {
    int step;
    int error;
};

enum Step : int { OPEN_STDOUT, OPEN_STDERR, CHANGE_DIR, EXEC };

// In the child, after fork: tells the parent `step` failed with errno and
// ends. Only async-signal-safe calls: the parent may have threads.
[[noreturn]] void fail_in_child(int pipe_fd, int step) {
    const ChildFailure failure{step, errno};
    (void)!::write(pipe_fd, &failure, sizeof failure);
    ::_exit(127);
}

// In the child: `fd` now writes to `path` (created or emptied); false with
// errno set when the file cannot be opened.
bool redirect(const std::string& path, int fd) {
    if (path.empty()) return true;
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return false;
    const bool moved = ::dup2(out, fd) >= 0;
    const int saved = errno;
    ::close(out);
    errno = saved;
    return moved;
}

std::string describe(const ChildFailure& failure, const std::vector<std::string>& argv, const std::string& dir,
                     const std::string& stdout_path, const std::string& stderr_path) {
    std::string what;
    switch (failure.step) {
    case OPEN_STDOUT: what = "cannot open " + stdout_path + " for standard output"; break;
    case OPEN_STDERR: what = "cannot open " + stderr_path + " for standard error"; break;
    case CHANGE_DIR: what = "cannot change to " + dir; break;
    default: what = "cannot run " + argv.front(); break;
    }
    return what + ": " + std::strerror(failure.error);
}

}  // namespace

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& dir,
                         const std::string& stdout_path, const std::string& stderr_path) {
    error_.clear();
    if (argv.empty()) {
        error_ = "no program to run";
        return false;
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The write end closes itself at a successful exec: the parent then
    // reads end of file, and only then takes the start as done.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        error_ = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // A status from an earlier run would make the reaping below skip this one.
    status_.reset();
    pid_ = ::fork();
    if (pid_ < 0) {
        error_ = std::string("cannot fork: ") + std::strerror(errno);
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    if (pid_ == 0) {
        ::close(ready[0]);
        if (!redirect(stdout_path, 1)) fail_in_child(ready[1], OPEN_STDOUT);
        if (!redirect(stderr_path, 2)) fail_in_child(ready[1], OPEN_STDERR);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) fail_in_child(ready[1], CHANGE_DIR);
        ::execvp(args[0], args.data());
        fail_in_child(ready[1], EXEC);
    }
    ::close(ready[1]);
    ChildFailure failure{};
    ssize_t n;
    do {
        n = ::read(ready[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(ready[0]);
    if (n != 0) {
        // A failure reported, or a pipe that cannot be read: either way the
        // program is not known to run. The child ends at once; reap it.
        error_ = n == static_cast<ssize_t>(sizeof failure)
                     ? describe(failure, argv, dir, stdout_path, stderr_path)
                     : "cannot tell whether " + argv.front() + " started";
        if (!wait(5000)) stop();
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::wait(int timeout_ms) {
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int st = 0;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            return status_;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::running() { return pid_ > 0 && !wait(0); }

void ChildProcess::signal(int sig) {
    if (running()) ::kill(pid_, sig);
}

void ChildProcess::stop() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    wait(10000);
}

std::vector<std::string> launcher_words() {
    std::vector<std::string> cmd;
    if (const char* launcher = std::getenv("VISTRELLE_LAUNCHER"); launcher != nullptr && *launcher != '\0') {
        std::istringstream words(launcher);
        for (std::string w; words >> w;) cmd.push_back(w);
    }
    return cmd;
}

std::vector<std::string> addon_command(const std::string& default_bin) {
    std::vector<std::string> cmd = launcher_words();
    const char* bin = std::getenv("VISTRELLE_BIN");
    cmd.push_back(bin != nullptr && *bin != '\0' ? bin : default_bin);
    return cmd;
}
