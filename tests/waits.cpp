/*
 * Waits for packets, connections, bytes, conditions and process exits, each under a time limit.
 * When a wait runs out, it records a non-fatal test failure with the likely cause and returns an
 * empty optional, false or -1, so the calling test keeps running and must look at the result
 * before using it. The limits are worked out from the environment at each call, and the header's
 * default arguments pick them up the same way.
 */
#include "waits.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::string limit_text(int limit_ms) { return " within " + std::to_string(limit_ms) + " ms"; }

}  // namespace

bool behind_launcher() {
    const char* launcher = std::getenv("VISTRELLE_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

// The comparison is case-sensitive: "vistrelle.exe" counts, "vistrelle.EXE" does not. An unset
// variable gives an empty name, which is too short to match.
bool windows_program() {
    const char* bin = std::getenv("VISTRELLE_BIN");
    const std::string name = bin != nullptr ? bin : "";
    const std::string exe = ".exe";
    return name.size() >= exe.size() && name.compare(name.size() - exe.size(), exe.size(), exe) == 0;
}

int startup_timeout_ms() { return behind_launcher() ? 60000 : 5000; }
int reply_limit_ms() { return behind_launcher() ? 20000 : 3000; }
// Comes to 22000 ms natively and 39000 ms behind a launcher.
int light_limit_ms() { return 19000 + reply_limit_ms(); }
int script_limit_ms(int script_ms) { return script_ms + startup_timeout_ms(); }
int flood_limit_ms() { return behind_launcher() ? 120000 : 20000; }

std::optional<Bytes> await_packet(SimPeer& sim, const std::string& what, int limit_ms) {
    auto packet = sim.next_packet(limit_ms);
    if (packet) return packet;
    std::string why = "nothing whole arrived";
    // The first cause that holds is the one reported, so a missing connection hides the others.
    // The count of pending bytes is tested before the first of them is read.
    if (!sim.connected()) why = "no connection to wait on";
    else if (sim.peer_closed()) why = "the other side closed the link first";
    else if (sim.pending() > 0 && sim.pending_bytes()[0] == 0) why = "a Size of 0 cannot be framed";
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": " << why
                  << (sim.pending() > 0 ? "; bytes left over: " + to_hex(sim.pending_bytes()) : std::string());
    return std::nullopt;
}

bool await_connection(SimPeer& sim, const std::string& what, int limit_ms) {
    if (sim.accept(limit_ms)) return true;
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": no connection";
    return false;
}

bool await_closed(SimPeer& sim, const std::string& what, int limit_ms) {
    if (sim.wait_closed(limit_ms)) return true;
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": the link is still open";
    return false;
}

bool await_true(const std::function<bool()>& done, const std::string& what, int limit_ms, int every_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
    // The last sleep can run past the limit, so the condition gets one final look. With a limit of
    // 1000 ms and a step of 300 ms, it is checked at about 0, 300, 600, 900 and 1200 ms.
    if (done()) return true;
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": it did not come";
    return false;
}

// The caller owns the returned descriptor and has to close it.
int await_accepted(int listener, const std::string& what, int limit_ms) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, limit_ms) == 1) {
        const int taken = ::accept(listener, nullptr, nullptr);
        if (taken >= 0) return taken;
    }
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": no connection";
    return -1;
}

std::optional<Bytes> await_bytes(int fd, std::size_t len, const std::string& what, int limit_ms) {
    Bytes out(len, 0);
    std::size_t got = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    // A stream may deliver the bytes in pieces. The time left is worked out anew each round, so a
    // slow trickle cannot stretch the limit.
    while (got < len) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        // The test for time left must come first: a negative timeout would make poll wait without
        // end.
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::recv(fd, out.data() + got, len - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == len) return out;
    // Drops the zeros that were never overwritten, so the message shows only bytes that came.
    out.resize(got);
    ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": " << got << " of " << len
                  << " bytes came: " << to_hex(out);
    return std::nullopt;
}

std::optional<int> await_exit(ChildProcess& process, const std::string& what, int limit_ms) {
    auto status = process.wait(limit_ms);
    if (!status) ADD_FAILURE() << "waited for " << what << limit_text(limit_ms) << ": still running";
    return status;
}

