// Starts a program in a given directory with its output in files, and waits
// for it with a time limit. POSIX only: the stand-in and the tests run here.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs `argv` in `dir`, standard output and error into the given files
    // (empty: inherited). False when the program could not be started: no
    // pipe or fork, or any step in the child before the program runs (the
    // output files, the directory, exec) failed; `error()` then says which
    // step and why, with the child's errno.
    bool start(const std::vector<std::string>& argv, const std::string& dir,
               const std::string& stdout_path, const std::string& stderr_path);
    // Why the last `start` failed, e.g. "cannot change to /x: No such file or
    // directory"; empty after a start that succeeded.
    const std::string& error() const { return error_; }

    // The exit status (0-255) once it has ended within `timeout_ms`; -1 when
    // it was ended by a signal; nothing while it still runs.
    std::optional<int> wait(int timeout_ms);
    bool running();
    void signal(int sig);
    // Kills a program still running and reaps it.
    void stop();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string error_;
};

// The words of $VISTRELLE_LAUNCHER (e.g. "wine"), none when it is unset.
std::vector<std::string> launcher_words();

// The command that runs the add-on: $VISTRELLE_LAUNCHER (e.g. "wine"), if
// set, before $VISTRELLE_BIN or `default_bin`.
std::vector<std::string> addon_command(const std::string& default_bin);
