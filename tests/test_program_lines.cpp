// What the program's spine says outside the link: the banner on standard
// output, with the simulator's version, and the notification to the service
// manager, also when descriptor 0 is free and a new socket takes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "hex.h"
#include "notify_socket.h"
#include "packets.h"
#include "program.h"
#include "service_notify.h"
#include "temp_dir.h"

namespace {

// An IS_VER as the simulator sends it: Size 20, type 2, ReqI 1, then
// Version (8 bytes), Product (6) and InSimVer (16 bits, low byte first).
IS_VER version_reply(const std::string& hex) {
    const Bytes bytes = from_hex(hex);
    IS_VER ver{};
    std::memcpy(&ver, bytes.data(), sizeof ver);
    return ver;
}

constexpr const char* BANNER_HEAD =
    "\n\n*Facebook: Orvandel Tovek\n\n*Facebook from our team: Pelmar Team #1\n\n*Connected to LFS version: ";

struct BannerCase {
    const char* reply;
    std::string version_line_tail;  // after "*Connected to LFS version: "
    const char* why;
};

TEST(Banner, TheVersionTextUpToItsZeroByteAndNeverPastItsEightBytes) {
    const BannerCase cases[] = {
        {"14 02 01 00 00 00 00 00 00 00 00 00 53 33 00 00 00 00 09 00", ", InSim created with the version: 9\n",
         "an empty version: nothing, not its zero byte"},
        {"14 02 01 00 30 2E 37 46 00 00 00 00 53 33 00 00 00 00 09 00",
         "0.7F, InSim created with the version: 9\n", "a version of four characters"},
        {"14 02 01 00 30 2E 37 00 46 46 00 00 53 33 00 00 00 00 09 00", "0.7, InSim created with the version: 9\n",
         "up to the first zero byte, whatever follows it"},
        {"14 02 01 00 31 32 33 34 35 36 37 38 53 33 00 00 00 00 FF FF",
         "12345678, InSim created with the version: 65535\n",
         "eight characters fill the field: the product after it is not read; InSimVer unsigned"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        print_banner(version_reply(c.reply));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find('\0'), std::string::npos) << c.why << ": a zero byte in the banner";
        EXPECT_EQ(out, BANNER_HEAD + c.version_line_tail) << c.why;
    }
}

// With standard input closed the next socket gets descriptor 0. The
// notification must still go out on it, and the socket be closed after.
// Run in a child, whose descriptors the test may close: it exits 0 when
// descriptor 0 is free again after the notification, 1 when it is still open
// (the socket leaked), 2 when descriptor 0 could not be freed to begin with.
TEST(ServiceNotify, GoesOutOnDescriptor0AndLeavesItFree) {
    TempDir dir;
    NotifySocket notify(dir.file("notify"));
    ASSERT_GE(notify.fd, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        if (::fcntl(0, F_GETFD) != -1) ::_exit(2);
        ::setenv("NOTIFY_SOCKET", notify.name.c_str(), 1);
        notify_service("READY=1\nSTATUS=with descriptor 0 free");
        ::_exit(::fcntl(0, F_GETFD) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the socket on descriptor 0 was left open; 2: could not close it";
    EXPECT_EQ(notify.next("the notification sent on descriptor 0"), "READY=1\nSTATUS=with descriptor 0 free");
}

}  // namespace
