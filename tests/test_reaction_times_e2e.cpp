// The real program with a reaction_times line it cannot use: it ends with
// status 78 before it connects, one line on standard error naming the file's
// line, and the same sentence to the service manager, whose units do not
// restart an end with that status. Under Wine the Windows program runs.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "notify_socket.h"

namespace {

constexpr int EX_CONFIG_STATUS = 78;

TEST(ReactionTimesE2E, AValueItCannotUseEndsItWithStatus78BeforeItConnects) {
    struct Case {
        std::string below;
        std::string line;
        const char* why;
    };
    const Case cases[] = {
        {"notes\nreaction_times = yes\n",
         "*orvandel.tovek line 38: reaction_times \"yes\" is not one of: off, on", "yes is not on"},
        {"reaction_times = on\r\nreaction_times = off\r\n",
         "*orvandel.tovek line 38: reaction_times is set twice, on lines 37 and 38; keep one of the two lines",
         "the line twice, in CR LF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AddonRun run;
        ASSERT_TRUE(run.start(settings_file(run.sim.port(), {{8, "pw"}}) + c.below));
        auto status = await_exit(run.addon, "the program's exit over its settings");
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, EX_CONFIG_STATUS);
        EXPECT_EQ(run.out(), "");
        EXPECT_EQ(lines_of(run.err()), std::vector<std::string>{c.line});
        EXPECT_FALSE(run.sim.accept(100)) << "a refused file connects to nothing";
    }
}

TEST(ReactionTimesE2E, TheServiceManagerIsToldWhy) {
    if (windows_program()) GTEST_SKIP() << "Windows has no notification socket";
    AddonRun run;
    NotifySocket notify(run.dir.file("notify"));
    ASSERT_GE(notify.fd, 0);
    run.dir.write("orvandel.tovek", settings_file(run.sim.port(), {{8, "pw"}}) + "reaction_times = yes\n");
    std::vector<std::string> cmd = {"env", "NOTIFY_SOCKET=" + notify.name};
    for (const auto& part : addon_command(VISTRELLE_DEFAULT_BIN)) cmd.push_back(part);
    ASSERT_TRUE(run.addon.start(cmd, run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));
    auto status = await_exit(run.addon, "the program's exit over its settings");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, EX_CONFIG_STATUS);
    EXPECT_EQ(notify.next("the status of the refusal"),
              "STATUS=orvandel.tovek line 37: reaction_times \"yes\" is not one of: off, on");
    EXPECT_TRUE(notify.quiet()) << "no READY=1: the add-on never started";
}

}  // namespace
