#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& dir,
                         const std::string& stdout_path, const std::string& stderr_path) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int ready[2];
    if (::pipe(ready) != 0) return false;
    ::fcntl(ready[1], F_SETFD, FD_CLOEXEC);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        ::close(ready[0]);
        auto redirect = [](const std::string& path, int fd) {
            if (path.empty()) return;
            int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, fd);
                ::close(out);
            }
        };
        redirect(stdout_path, 1);
        redirect(stderr_path, 2);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execvp(args[0], args.data());
        char failed = 1;
        (void)!::write(ready[1], &failed, 1);
        ::_exit(127);
    }
    ::close(ready[1]);
    char failed = 0;
    ssize_t n;
    do {
        n = ::read(ready[0], &failed, 1);
    } while (n < 0 && errno == EINTR);
    ::close(ready[0]);
    if (n == 1) {
        wait(5000);
        return false;
    }
    status_.reset();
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
