// ChildProcess, the way the tests and tools start the add-on: a start that
// fails in the child before the program runs is a failed start, with the
// step and the system's reason, not a program that seemed to start and
// ended at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace {

TEST(ChildProcess, EveryFailureBeforeTheProgramRunsFailsTheStart) {
    TempDir dir;
    struct Case {
        std::vector<std::string> argv;
        std::string dir;
        std::string stdout_path;
        std::string error;
        const char* why;
    };
    const std::string missing = dir.file("no-such-folder");
    const Case cases[] = {
        {{"/bin/true"}, missing, "", "cannot change to " + missing + ": No such file or directory",
         "the folder to run in does not exist"},
        {{dir.file("no-such-program")}, dir.path(), "",
         "cannot run " + dir.file("no-such-program") + ": No such file or directory", "the program does not exist"},
        {{"/bin/true"}, dir.path(), missing + "/out.txt",
         "cannot open " + missing + "/out.txt for standard output: No such file or directory",
         "its output file cannot be made"},
        {{}, dir.path(), "", "no program to run", "nothing to run"},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        EXPECT_FALSE(child.start(c.argv, c.dir, c.stdout_path, "")) << c.why;
        EXPECT_EQ(child.error(), c.error) << c.why;
        EXPECT_FALSE(child.running()) << c.why << ": the child is reaped";
    }
}

TEST(ChildProcess, AProgramThatRunsStartsInItsFolderWithItsOutputInTheFile) {
    TempDir dir;
    ChildProcess child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "printf here > made-here; echo out; exit 3"}, dir.path(),
                            dir.file("out.txt"), ""))
        << child.error();
    EXPECT_EQ(child.error(), "");
    EXPECT_EQ(child.wait(5000), 3);
    EXPECT_EQ(dir.read("made-here"), "here") << "a relative path is taken from the folder given";
    EXPECT_EQ(dir.read("out.txt"), "out\n");
}

}  // namespace
