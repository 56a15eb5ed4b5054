// The real program asked --version or --help, or given an argument it does
// not take: it answers and ends before it reads the settings file or
// connects. Each case runs in a folder whose settings file points at a
// listening simulator, and in one without a settings file. Under Wine the
// Windows program gives the same answers, with CR LF line ends.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// What the program writes for one line: the Windows C runtime turns "\n"
// into CR LF on its console streams.
std::string console_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + (windows_program() ? "\r\n" : "\n");
    return text;
}

// Starts the program in `run`'s folder with `args` after its name.
bool start_with(AddonRun& run, const std::vector<std::string>& args) {
    std::vector<std::string> argv = addon_command(VISTRELLE_DEFAULT_BIN);
    argv.insert(argv.end(), args.begin(), args.end());
    return run.addon.start(argv, run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt"));
}

// The two folders a case runs in.
enum class Folder { settings_of_a_listening_simulator, no_settings_file };

const char* name_of(Folder folder) {
    return folder == Folder::no_settings_file ? "no settings file" : "settings of a listening simulator";
}

void prepare(AddonRun& run, Folder folder) {
    if (folder == Folder::settings_of_a_listening_simulator) {
        run.dir.write("orvandel.tovek", settings_file(run.sim.port()));
    }
}

struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> out;  // every line of standard output; empty for --help, checked apart
    std::vector<std::string> err;
    const char* why;
};

const Case CASES[] = {
    {{"--version"}, 0, {"vistrelle " VISTRELLE_VERSION}, {}, "the name and the project's version"},
    {{"--help"}, 0, {}, {}, "the usage (its lines below)"},
    {{"x"}, 2, {}, {"vistrelle: unknown argument \"x\"; see vistrelle --help"}, "a word the add-on does not take"},
    {{"-h"}, 2, {}, {"vistrelle: unknown argument \"-h\"; see vistrelle --help"}, "only the long options"},
    {{""}, 2, {}, {"vistrelle: unknown argument \"\"; see vistrelle --help"},
     "an empty argument reaches the program and is named"},
    {{"--version", "--help"},
     2,
     {},
     {"vistrelle: unexpected argument \"--help\" after --version; see vistrelle --help"},
     "one argument at most"},
};

TEST(ArgumentsE2E, AnswersAndEndsWithoutReadingTheSettingsOrConnecting) {
    for (const Case& c : CASES) {
        for (Folder folder : {Folder::settings_of_a_listening_simulator, Folder::no_settings_file}) {
            const std::string what = std::string(c.why) + ", " + name_of(folder);
            AddonRun run;
            prepare(run, folder);
            ASSERT_TRUE(start_with(run, c.args)) << what;
            const auto status = await_exit(run.addon, "the program's exit after its answer");
            ASSERT_TRUE(status) << what;
            EXPECT_EQ(*status, c.status) << what;
            // Exactly these bytes: no "*Cannot read the settings file" line,
            // no connection failure, nothing else.
            EXPECT_EQ(run.err(), console_text(c.err)) << what;
            if (c.args[0] == "--help") {
                const auto lines = lines_of(run.out());
                ASSERT_FALSE(lines.empty()) << what;
                EXPECT_EQ(lines[0], "usage: vistrelle [--help | --version]") << what;
                EXPECT_NE(run.out().find("reads its settings from orvandel.tovek in the working"),
                          std::string::npos)
                    << what << ": the help names the settings file\n" << run.out();
                EXPECT_EQ(run.out(), console_text(lines)) << what << ": every line whole, with its line end";
            } else {
                EXPECT_EQ(run.out(), console_text(c.out)) << what;
            }
            EXPECT_FALSE(run.sim.accept(100)) << what << ": the simulator saw a connection";
        }
    }
}

// The two folders without an argument: the same program reads the missing
// file and says so, and connects to the listening simulator. So the checks
// above look where an attempt would show.
TEST(ArgumentsE2E, WithoutAnArgumentTheSameFoldersAreReadAndConnected) {
    {
        AddonRun run;
        prepare(run, Folder::no_settings_file);
        ASSERT_TRUE(start_with(run, {}));
        ASSERT_TRUE(await_exit(run.addon, "the program's exit without settings"));
        const auto err = lines_of(run.err());
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err[0].rfind("*Cannot read the settings file orvandel.tovek in ", 0), 0u) << run.err();
    }
    {
        AddonRun run;
        prepare(run, Folder::settings_of_a_listening_simulator);
        ASSERT_TRUE(start_with(run, {}));
        EXPECT_TRUE(await_connection(run.sim, "the program to connect without an argument"));
    }
}

}  // namespace
