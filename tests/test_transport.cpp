// The link's transport on real sockets, on 127.0.0.1: what only a socket
// shows. A refused connect with its reason, the connect limit, a host that
// does not resolve, receives that end in bytes, in nothing, in the end of the
// stream, in a reset or in an urgent byte; a send cut short that goes on from
// where it stopped and puts nothing more on the wire; and the socket owned:
// released by a second connect before it makes its own, and by the
// transport's end.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include "child_process.h"
#include "full_listener.h"
#include "sim_peer.h"
#include "socket_transport.h"
#include "temp_dir.h"
#include "waits.h"

namespace {

using ms = std::chrono::milliseconds;

// A port on 127.0.0.1 on which nothing listens.
std::uint16_t closed_port() {
    SimPeer gone;
    return gone.port();
}

// A transport connected to `sim`, with the connection accepted.
void connect_to(SocketTransport& transport, SimPeer& sim, const char* host = "127.0.0.1") {
    LinkReport report;
    ASSERT_EQ(transport.connect(host, sim.port(), ms(3000), report), LinkFault::none) << host;
    EXPECT_FALSE(report.unresolved) << host;
    ASSERT_TRUE(sim.accept(reply_limit_ms()));
}

int open_descriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

struct ConnectCase {
    const char* host;
    bool unresolved;
    LinkFault fault;
    const char* reason;  // "" for whatever the system says to the broadcast address
    const char* why;
};

TEST(TransportConnect, NobodyListeningFailsAtOnceWithTheReasonAndAHostThatIsNeitherSaysWhy) {
    const std::uint16_t port = closed_port();
    // Every connect here fails on this machine: nothing listens on the port,
    // and a TCP connect to the broadcast address is refused locally.
    const ConnectCase cases[] = {
        {"127.0.0.1", false, LinkFault::connect_refused, "Connection refused", "a dotted address needs no lookup"},
        {"255.255.255.255", false, LinkFault::connect_failed, "",
         "the one dotted address that reads like bad text is still an address"},
        {"no..such.invalid", true, LinkFault::connect_failed, "",
         "an empty label: refused by the resolver without asking a name server"},
        {"", true, LinkFault::connect_failed, "", "an empty host, as a missing file gives"},
    };
    for (const auto& c : cases) {
        SocketTransport transport;
        LinkReport report;
        EXPECT_EQ(transport.connect(c.host, port, ms(3000), report), c.fault) << c.why;
        if (*c.reason != '\0') {
            EXPECT_STREQ(report.reason, c.reason) << c.why;
        } else {
            EXPECT_GT(std::strlen(report.reason), 0u) << c.why << ": the system's reason is named";
        }
        EXPECT_EQ(report.port, port) << c.why;
        EXPECT_EQ(report.unresolved, c.unresolved) << c.why;
        if (c.unresolved) {
            EXPECT_STREQ(report.why, "Name or service not known") << c.why;
            EXPECT_EQ(report.address[0], 255) << c.why << ": the connect went to 255.255.255.255";
        }
        unsigned char byte = 0;
        EXPECT_EQ(transport.receive(&byte, 1, ms(0)).fault, LinkFault::receive_failed)
            << c.why << ": no socket is held";
    }
}

// The dotted reading takes a blank after the address, as the system's own
// does: the host connects with no lookup line.
TEST(TransportConnect, LocalhostByNameAndADottedAddressWithATrailingBlankConnect) {
    for (const char* host : {"localhost", "127.0.0.1 "}) {
        SimPeer sim;
        SocketTransport transport;
        ASSERT_NO_FATAL_FAILURE(connect_to(transport, sim, host));
    }
}

// The connect limit, on a listener whose queue is full: the request goes
// unanswered. A short limit stands for the program's 10 s.
TEST(TransportConnect, AConnectionNeverAnsweredIsGivenUpAtTheLimit) {
    FullListener listener;
    ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
    SocketTransport transport;
    LinkReport report;
    EXPECT_EQ(transport.connect("127.0.0.1", listener.port, ms(300), report), LinkFault::no_answer);
    EXPECT_EQ((std::vector<int>(report.address, report.address + 4)), (std::vector<int>{127, 0, 0, 1}));
    unsigned char byte = 0;
    EXPECT_EQ(transport.receive(&byte, 1, ms(0)).fault, LinkFault::receive_failed) << "no socket is held";
}

TEST(TransportReceive, BytesNothingAndTheEndOfTheStream) {
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    unsigned char buffer[16] = {};
    const Received nothing = transport.receive(buffer, sizeof buffer, ms(0));
    EXPECT_EQ(nothing.fault, LinkFault::none) << "a look finds nothing";
    EXPECT_EQ(nothing.count, 0u);
    ASSERT_TRUE(sim.send(from_hex("04 03 00 00")));
    const Received got = transport.receive(buffer, sizeof buffer, ms(3000));
    ASSERT_EQ(got.fault, LinkFault::none);
    EXPECT_EQ(to_hex(Bytes(buffer, buffer + got.count)), "04 03 00 00");
    sim.close();
    EXPECT_EQ(transport.receive(buffer, sizeof buffer, ms(3000)).fault, LinkFault::closed);
}

TEST(TransportReceive, AResetIsAFailure) {
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    sim.reset();
    unsigned char buffer[16];
    EXPECT_EQ(transport.receive(buffer, sizeof buffer, ms(3000)).fault, LinkFault::reset);
}

// An urgent byte that comes during a wait shows as an exceptional
// condition, not as bytes to read: the link cannot go on from there.
TEST(TransportReceive, AnUrgentByteIsAFailure) {
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    std::thread simulator([&sim] {
        std::this_thread::sleep_for(ms(200));  // the transport is waiting by then
        const unsigned char urgent = 0x21;
        ::send(sim.connection_fd(), &urgent, 1, MSG_OOB);
    });
    unsigned char buffer[16];
    EXPECT_EQ(transport.receive(buffer, sizeof buffer, ms(3000)).fault, LinkFault::receive_failed);
    simulator.join();
}

TEST(TransportSend, SendsWholeAndFailsOnceThePeerIsGone) {
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    const Bytes packet = from_hex("08 2A 01 00 FF 0A 00 00");
    const Sent whole = transport.send(packet.data(), packet.size(), ms(0));
    ASSERT_EQ(whole.fault, LinkFault::none);
    EXPECT_EQ(whole.count, packet.size());
    auto seen = await_packet(sim, "the deletion");
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, packet);
    sim.reset();
    bool sent = true;
    // The first sends may still be buffered; the reset shows within a few.
    for (int i = 0; i < 100 && sent; ++i) {
        sent = transport.send(packet.data(), packet.size(), ms(0)).fault == LinkFault::none;
        ::usleep(5000);
    }
    EXPECT_FALSE(sent) << "and the process is not killed by the broken pipe";
}

// Under the fault preload (short-sends), every send of the socket takes 3
// bytes at most: the transport must say so by its count, so that the link
// goes on from where each stopped. Run in a
// child of this test program, which alone carries the preload.
TEST(TransportSend, ASendCutShortGoesOnFromWhereItStopped) {
    if (std::getenv("VISTRELLE_FAULT") == nullptr) {
        TempDir dir;
        ChildProcess child;
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asan_options = std::string("ASAN_OPTIONS=") + (asan != nullptr && *asan ? asan + std::string(":") : "") +
                                         "verify_asan_link_order=0";
        ASSERT_TRUE(child.start({"env", std::string("LD_PRELOAD=") + VISTRELLE_FAULT_PRELOAD,
                                 "VISTRELLE_FAULT=short-sends", asan_options, self,
                                 "--gtest_filter=TransportSend.ASendCutShortGoesOnFromWhereItStopped"},
                                dir.path(), dir.file("out"), dir.file("err")));
        const auto status = child.wait(startup_timeout_ms() * 4);
        EXPECT_EQ(status, std::optional<int>(0)) << dir.read("out") << dir.read("err");
        EXPECT_NE(dir.read("out").find("[  PASSED  ] 1 test"), std::string::npos) << dir.read("out");
        return;
    }
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    Bytes button(44);
    for (std::size_t i = 0; i < button.size(); ++i) button[i] = static_cast<unsigned char>(i * 7 + 1);
    button[0] = 44;
    // As the link does: each send from where the one before stopped, by the count it gave.
    std::size_t done = 0;
    while (done < button.size()) {
        const Sent got = transport.send(button.data() + done, button.size() - done, ms(3000));
        ASSERT_EQ(got.fault, LinkFault::none) << "at byte " << done;
        ASSERT_EQ(got.count, std::min<std::size_t>(3, button.size() - done)) << "the count says what went out";
        done += got.count;
    }
    auto seen = await_packet(sim, "the 44 bytes sent 3 at a time");
    ASSERT_TRUE(seen);
    EXPECT_EQ(to_hex(*seen), to_hex(button)) << "every piece from where the one before stopped";
    transport.close();
    EXPECT_TRUE(await_closed(sim, "the end of the stream after the record"));
    EXPECT_EQ(to_hex(sim.pending_bytes()), "") << "nothing follows the record on the wire";
}

TEST(TransportOwnership, ASecondConnectAndTheTransportsEndReleaseTheSocket) {
    SimPeer first;
    SimPeer second;
    int holding = 0;
    {
        SocketTransport transport;
        connect_to(transport, first);
        connect_to(transport, second);
        EXPECT_TRUE(await_closed(first, "the first connection closed by the second connect", reply_limit_ms()));
        holding = open_descriptors();
        // Links whose peer reset them, one after another: each connect
        // releases the socket of the one before.
        for (int i = 0; i < 5; ++i) {
            SimPeer peer;
            connect_to(transport, peer);
            peer.reset();
        }
        EXPECT_EQ(open_descriptors(), holding) << "one socket held, however many links were made";
    }
    EXPECT_EQ(open_descriptors(), holding - 1) << "the transport's end released its socket";
}

// At the open-file limit a second connect still works: the first socket is
// released before the second is made.
TEST(TransportOwnership, ASecondConnectWorksAtTheOpenFileLimit) {
    SimPeer first;
    SimPeer second;
    SocketTransport transport;
    // The lowest free descriptor is the one the first socket takes.
    const int socket_fd = ::dup(0);
    ASSERT_GE(socket_fd, 0);
    ::close(socket_fd);
    connect_to(transport, first);
    // Every descriptor up to the socket's is in use; the limit lets no other be made.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(socket_fd) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int spare = ::dup(0);
    LinkReport report;
    const LinkFault got = transport.connect("127.0.0.1", second.port(), ms(3000), report);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(spare, 0) << "the limit leaves no descriptor free";
    if (spare >= 0) ::close(spare);
    EXPECT_EQ(got, LinkFault::none) << "no socket could be made while the first was still held";
    EXPECT_TRUE(await_connection(second, "the second connection", reply_limit_ms()));
}

// close() releases whatever descriptor the socket has: the lowest free one
// is 0 in a program started with its standard input closed.
TEST(TransportOwnership, ASocketOnDescriptor0IsClosedLikeAnyOther) {
    SimPeer sim;
    const int saved_input = ::dup(0);
    ASSERT_GE(saved_input, 0);
    ASSERT_EQ(::close(0), 0);
    SocketTransport transport;
    LinkReport report;
    const LinkFault made = transport.connect("127.0.0.1", sim.port(), ms(3000), report);
    int type = 0;
    socklen_t len = sizeof type;
    const bool on_zero = ::getsockopt(0, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM;
    transport.close();
    const bool zero_free = ::fcntl(0, F_GETFD) < 0 && errno == EBADF;
    ASSERT_EQ(::dup2(saved_input, 0), 0);
    ::close(saved_input);
    ASSERT_EQ(made, LinkFault::none);
    EXPECT_TRUE(on_zero) << "the socket took descriptor 0";
    ASSERT_TRUE(sim.accept(reply_limit_ms()));
    EXPECT_TRUE(await_closed(sim, "the connection on descriptor 0 closed")) << "close() left descriptor 0 open";
    EXPECT_TRUE(zero_free) << "descriptor 0 released";
}

struct WaitTimeCase {
    std::chrono::microseconds duration;
    long long seconds;
    long microseconds;
    const char* why;
};

// The wait's time-out as the platform takes it: a wait of whole seconds
// must not last a second longer, nor one of less than a second end at once.
TEST(TransportWaitTime, WholeSecondsAndTheMicrosecondsLeftOver) {
    using std::chrono::microseconds;
    const WaitTimeCase cases[] = {
        {microseconds(5000000), 5, 0, "one wait of the link: 5 s"},
        {microseconds(1000000), 1, 0, "1 s"},
        {microseconds(70000000), 70, 0, "the silence limit"},
        {microseconds(1500000), 1, 500000, "1.5 s"},
        {microseconds(999999), 0, 999999, "just under a second"},
        {microseconds(1), 0, 1, "the least wait"},
        {microseconds(0), 0, 0, "a look"},
        {microseconds(-250000), 0, 0, "a limit already past is a look"},
    };
    for (const auto& c : cases) {
        const WaitTime w = wait_time(c.duration);
        EXPECT_EQ(w.seconds, c.seconds) << c.why;
        EXPECT_EQ(w.microseconds, c.microseconds) << c.why;
    }
}

// The socket never blocks a send: when the simulator stops reading and
// every buffer on the way is full, a send takes nothing within its limit
// and returns; once the simulator reads again, the next send goes on.
TEST(TransportSend, AFullSocketTakesNothingWithinTheLimitAndGoesOnOnceRead) {
    SimPeer sim;
    SocketTransport transport;
    connect_to(transport, sim);
    const Bytes chunk(65536, 0x5A);
    std::size_t queued = 0;
    // A send that blocked would never come back: 10 s on, the simulator
    // resets the link, which ends such a send with a failure.
    std::promise<void> filled;
    std::thread watchdog([&sim, done = filled.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) sim.reset();
    });
    bool full = false;
    for (int i = 0; i < 4096 && !full; ++i) {
        const Sent got = transport.send(chunk.data(), chunk.size(), ms(0));
        EXPECT_EQ(got.fault, LinkFault::none) << "a send blocked until the simulator reset the link";
        full = got.fault != LinkFault::none || got.count == 0;
        queued += got.count;
    }
    filled.set_value();
    watchdog.join();
    ASSERT_TRUE(full) << "256 MB went out to a simulator that reads nothing";
    ASSERT_GT(queued, 0u);
    const auto began = std::chrono::steady_clock::now();
    const Sent waited = transport.send(chunk.data(), chunk.size(), ms(300));
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(waited.fault, LinkFault::none);
    EXPECT_EQ(waited.count, 0u) << "nothing fits while nobody reads";
    EXPECT_GE(took, ms(300)) << "the wait lasts its limit";
    EXPECT_LT(took, ms(3000)) << "and not much longer: the send did not block";

    // The simulator reads everything 200 ms into a wait of 10 s.
    std::thread reader([&sim, queued] {
        std::this_thread::sleep_for(ms(200));
        std::vector<unsigned char> sink(1 << 16);
        std::size_t read = 0;
        while (read < queued) {
            const ssize_t n = ::recv(sim.connection_fd(), sink.data(), sink.size(), 0);
            if (n <= 0) break;
            read += static_cast<std::size_t>(n);
        }
    });
    const auto resumed = std::chrono::steady_clock::now();
    const Sent more = transport.send(chunk.data(), chunk.size(), ms(10000));
    const auto resumed_after = std::chrono::steady_clock::now() - resumed;
    reader.join();
    EXPECT_EQ(more.fault, LinkFault::none);
    EXPECT_GT(more.count, 0u) << "room again once the simulator read";
    EXPECT_LT(resumed_after, ms(5000)) << "the wait ends when the socket can take bytes, not at its limit";
}

}  // namespace
