// Loaded into the add-on (LD_PRELOAD) by test_syscall_faults_e2e for the two
// faults that libfiu cannot place, chosen by $VISTRELLE_FAULT:
//
//   nothing-queued         every receive that must not wait (MSG_DONTWAIT)
//                          says nothing is queued, whatever is; receives that
//                          wait are left alone. libfiu fails every recv
//                          alike, and a waiting recv never says EAGAIN.
//   signal-during-connect  SIGUSR1 gets a handler without SA_RESTART, so a
//                          signal makes a waiting connect, or the wait for
//                          the end of a connect under way, return EINTR
//                          while the connection goes on being made. Each
//                          connect and each such return is written to
//                          standard error. libfiu can only fail connect
//                          before it starts.
//   short-sends            every send of more than 3 bytes sends only its
//                          first 3 and says so by its count, as a full
//                          socket buffer may; the caller must go on with the
//                          rest. libfiu can only fail a send whole.
//   watch-seeding          a call that seeds the C library's generator
//                          (srand, srandom) is written to standard error
//                          before it is made: the add-on must never seed it,
//                          so that every run draws the same delays.
//
// Only the C library is used: the add-on carries its own C++ runtime.

// recv is defined here; the fortified headers of an optimised build would
// define it inline as well.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool fault_is(const char* name) {
    const char* fault = getenv("VISTRELLE_FAULT");
    return fault != nullptr && strcmp(fault, name) == 0;
}

void say(const char* text) { (void)!write(2, text, strlen(text)); }

// Looked up on first use, without the C++ runtime's guarded statics.
template <typename Function>
Function next_definition(Function& cached, const char* name) {
    if (cached == nullptr) cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return cached;
}

ssize_t (*real_recv)(int, void*, size_t, int) = nullptr;
ssize_t (*real_send)(int, const void*, size_t, int) = nullptr;
int (*real_connect)(int, const struct sockaddr*, socklen_t) = nullptr;
int (*real_select)(int, fd_set*, fd_set*, fd_set*, struct timeval*) = nullptr;
void (*real_srand)(unsigned) = nullptr;
void (*real_srandom)(unsigned) = nullptr;

void on_signal(int) {}

__attribute__((constructor)) void install_handler() {
    if (!fault_is("signal-during-connect")) return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace

extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
    if ((flags & MSG_DONTWAIT) != 0 && fault_is("nothing-queued")) {
        errno = EAGAIN;
        return -1;
    }
    return next_definition(real_recv, "recv")(fd, buf, len, flags);
}

extern "C" ssize_t send(int fd, const void* buf, size_t len, int flags) {
    const size_t most = 3;
    if (len > most && fault_is("short-sends")) len = most;
    return next_definition(real_send, "send")(fd, buf, len, flags);
}

extern "C" int connect(int fd, const struct sockaddr* addr, socklen_t len) {
    const bool watched = fault_is("signal-during-connect");
    if (watched) say("fault-preload: connect\n");
    const int result = next_definition(real_connect, "connect")(fd, addr, len);
    if (result < 0 && errno == EINTR && watched) {
        say("fault-preload: connect interrupted by a signal\n");
        errno = EINTR;
    }
    return result;
}

// The add-on's waits for a connect under way and for bytes both use select.
extern "C" int select(int nfds, fd_set* readable, fd_set* writable, fd_set* failed, struct timeval* limit) {
    const int result = next_definition(real_select, "select")(nfds, readable, writable, failed, limit);
    if (result < 0 && errno == EINTR && fault_is("signal-during-connect")) {
        say(writable != nullptr ? "fault-preload: connect's wait interrupted by a signal\n"
                                : "fault-preload: select interrupted by a signal\n");
        errno = EINTR;
    }
    return result;
}

extern "C" void srand(unsigned seed) {
    if (fault_is("watch-seeding")) say("fault-preload: srand seeds the generator\n");
    next_definition(real_srand, "srand")(seed);
}

extern "C" void srandom(unsigned seed) {
    if (fault_is("watch-seeding")) say("fault-preload: srandom seeds the generator\n");
    next_definition(real_srandom, "srandom")(seed);
}
