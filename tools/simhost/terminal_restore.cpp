#include "terminal_restore.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int FATAL_COUNT = sizeof FATAL_SIGNALS / sizeof FATAL_SIGNALS[0];

// Filled once before any handler can run; read from a signal handler.
termios saved_modes;
int saved_fd = -1;
struct sigaction earlier[FATAL_COUNT];

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    restore_terminal_state();
    // Whoever handled it before (a sanitizer, or the default action) gets
    // it next: a fault happens again when the instruction runs again; a
    // signal that was sent (abort, kill) is sent again.
    for (int i = 0; i < FATAL_COUNT; ++i)
        if (FATAL_SIGNALS[i] == sig) sigaction(sig, &earlier[i], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

}  // namespace

void keep_terminal_state(int fd) {
    if (saved_fd >= 0 || tcgetattr(fd, &saved_modes) != 0) return;
    saved_fd = fd;
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < FATAL_COUNT; ++i) sigaction(FATAL_SIGNALS[i], &action, &earlier[i]);
}

void restore_terminal_state() {
    if (saved_fd < 0) return;
    tcsetattr(saved_fd, TCSANOW, &saved_modes);
    static const char reset[] = "\x1b[0m\x1b[?25h";
    (void)!write(STDOUT_FILENO, reset, sizeof reset - 1);
}
