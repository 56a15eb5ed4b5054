// The add-on's command line as a table: what each argument list writes on
// which stream, and whether the add-on then runs or ends with which status.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

const std::string HELP =
    "usage: vistrelle [--help | --version]\n"
    "Start light, chat commands and welcome panel for a Live For Speed server.\n"
    "With no argument it reads its settings from orvandel.tovek in the working\n"
    "directory, connects to the server's InSim port and runs until the link fails.\n"
    "  --help     print this help and exit\n"
    "  --version  print the program's name and version and exit\n"
    "vistrelle-check checks the settings file. More: vistrelle(1), operating.md.\n";

struct Answer {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Runs the command line `args`, the program's name first as a shell passes it.
Answer answer_to(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"/usr/bin/vistrelle"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);  // as the C runtime ends argv
    std::ostringstream out, err;
    const auto status = answer_command_line(static_cast<int>(argv.size() - 1), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

std::string refusal(const std::string& middle) { return "vistrelle: " + middle + "; see vistrelle --help\n"; }

struct Case {
    std::vector<std::string> args;
    std::optional<int> status;  // nothing: the add-on runs
    std::string out;
    std::string err;
    const char* why;
};

const Case CASES[] = {
    {{}, std::nullopt, "", "", "no argument: the add-on runs as it always has, and nothing is written"},
    {{"--version"}, 0, "vistrelle " VISTRELLE_VERSION "\n", "", "the name and the project's version"},
    {{"--help"}, 0, HELP, "", "the usage, naming the settings file"},
    {{"x"}, 2, "", refusal("unknown argument \"x\""), "a word the add-on does not take"},
    {{"orvandel.tovek"}, 2, "", refusal("unknown argument \"orvandel.tovek\""),
     "the settings file is never given on the command line"},
    {{"-h"}, 2, "", refusal("unknown argument \"-h\""), "only the two long options are taken"},
    {{"--Version"}, 2, "", refusal("unknown argument \"--Version\""), "options are matched exactly: capitals differ"},
    {{"--versions"}, 2, "", refusal("unknown argument \"--versions\""), "a longer word is not the option"},
    {{"--help="}, 2, "", refusal("unknown argument \"--help=\""), "options take no value"},
    {{""}, 2, "", refusal("unknown argument \"\""), "an empty argument is an argument too, shown as empty quotes"},
    {{"x", "--version"}, 2, "", refusal("unknown argument \"x\""), "the first argument is judged first"},
    {{"--version", "x"}, 2, "", refusal("unexpected argument \"x\" after --version"),
     "nothing may follow an option: it would be silently dropped"},
    {{"--help", "--version"}, 2, "", refusal("unexpected argument \"--version\" after --help"),
     "one question at a time"},
    {{"a\x1b[2Jb\tc\x7f"}, 2, "", refusal("unknown argument \"a\\x1B[2Jb\\x09c\\x7F\""),
     "control characters are shown as bytes, so an escape sequence cannot act on the terminal"},
    {{"caf\xC3\xA9"}, 2, "", refusal("unknown argument \"caf\xC3\xA9\""), "other bytes are shown as typed"},
};

TEST(CommandLine, AnswersEachArgumentListOnTheRightStream) {
    for (const Case& c : CASES) {
        const Answer got = answer_to(c.args);
        EXPECT_EQ(got.status, c.status) << c.why;
        EXPECT_EQ(got.out, c.out) << c.why;
        EXPECT_EQ(got.err, c.err) << c.why;
    }
}

TEST(CommandLine, VersionIsTheProjectsThreeNumbers) {
    // The definition comes from CMake's project(); an empty or garbled one
    // would still match the table above.
    // Three runs of digits joined by two dots, and nothing else. (A plain
    // reading: std::regex draws a false warning from g++ 12 under ASan.)
    const std::string version = VISTRELLE_VERSION;
    int numbers = 0;
    bool digit_before = false;
    bool well_formed = !version.empty();
    for (const char c : version) {
        if (c >= '0' && c <= '9') {
            numbers += digit_before ? 0 : 1;
            digit_before = true;
        } else {
            well_formed = well_formed && c == '.' && digit_before;
            digit_before = false;
        }
    }
    EXPECT_TRUE(well_formed && digit_before && numbers == 3) << version;
}

TEST(CommandLine, NoArgumentVectorAtAllRunsTheAddOn) {
    // execve may pass argc 0, with argv holding only its closing null.
    const char* const argv[] = {nullptr};
    std::ostringstream out, err;
    EXPECT_EQ(answer_command_line(0, argv, out, err), std::nullopt);
    EXPECT_EQ(out.str() + err.str(), "");
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatus1) {
    // A stream with no buffer fails every write, as standard output on a full disk does.
    for (const char* option : {"--version", "--help"}) {
        const char* const argv[] = {"vistrelle", option, nullptr};
        std::ostream out(nullptr);
        std::ostringstream err;
        EXPECT_EQ(answer_command_line(2, argv, out, err), 1) << option;
    }
}

}  // namespace
