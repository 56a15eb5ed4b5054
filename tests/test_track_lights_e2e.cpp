// The real program with a track_lights line below its 36 settings: a value it
// cannot use ends it with status 78 before it connects, saying why on
// standard error (and to the service manager), in the words vistrelle-check
// uses; a value it takes lets it connect and greet as always. The same for a
// light_from line it cannot use and for a line that looks like a mistyped
// setting name. Under Wine the Windows program and checker ($VISTRELLE_BIN,
// $VISTRELLE_CHECK_BIN) run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "checker_command.h"
#include "e2e_support.h"
#include "notify_socket.h"

namespace {

// BSD's sysexits.h gives 78 the name EX_CONFIG. It differs from the 255 of a run that ends with
// its link, so the status alone tells a refused file from a lost simulator.
constexpr int EX_CONFIG_STATUS = 78;

// The settings of a run whose simulator listens on `port`, `below` after line 36.
std::string file_with_below(std::uint16_t port, const std::string& below) {
    return settings_file(port, {{8, "pw"}}) + below;
}

// The program ended on its settings: status 78, nothing on standard output,
// `lines` alone on standard error, and no connection ever made.
void expect_refused(AddonRun& run, const std::vector<std::string>& lines) {
    auto status = await_exit(run.addon, "the program's exit over its settings");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, EX_CONFIG_STATUS);
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(lines_of(run.err()), lines);
    EXPECT_FALSE(run.sim.accept(100)) << "a refused file connects to nothing";
}

void expect_refused(AddonRun& run, const std::string& line) { expect_refused(run, std::vector<std::string>{line}); }

TEST(TrackLightsE2E, AValueItCannotUseEndsItWithStatus78BeforeItConnects) {
    struct Case {
        std::string below;
        std::string line;
        const char* why;
    };
    const std::string accepted = "off, main, layout N (N from 0 to 63)";
    // Every line below the settings counts, notes and empty ones too: in the last case the two
    // settings stand on 37 and 39 around an empty 38. Both its values are valid, so only the
    // repetition can be the reason. In the CR LF case the quoted value must be "on" without the
    // carriage return.
    const Case cases[] = {
        {"notes\ntrack_lights = layout 64\n",
         "*orvandel.tovek line 38: track_lights \"layout 64\" is not one of: " + accepted, "a group out of range"},
        {"  Track_Lights = on\r\n", "*orvandel.tovek line 37: track_lights \"on\" is not one of: " + accepted,
         "an unknown word, in a line of CR LF"},
        {"track_lights = main\n\ntrack_lights = off",
         "*orvandel.tovek line 39: track_lights is set twice, on lines 37 and 39; keep one of the two lines",
         "two lines, the last without a line feed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AddonRun run;
        ASSERT_TRUE(run.start(file_with_below(run.sim.port(), c.below)));
        expect_refused(run, c.line);
    }
}

// The status is the first line it printed: with mistyped names before a
// refused line, the first mistyped one.
TEST(TrackLightsE2E, TheServiceManagerIsToldWhy) {
    if (windows_program()) GTEST_SKIP() << "Windows has no notification socket";
    struct Case {
        std::string below;
        std::vector<std::string> lines;
        const char* why;
    };
    const Case cases[] = {
        {"track_lights = layout\n",
         {"*orvandel.tovek line 37: track_lights \"layout\" is not one of: off, main, layout N (N from 0 to 63)"},
         "a value it cannot use"},
        {"light-from = admins\nTrack_Light = main\nlight_from = everyone\n",
         {"*orvandel.tovek line 37: \"light-from\" looks like the setting light_from mistyped; write light_from = "
          "VALUE to use it, or begin the line with \"#\" to keep it as a note",
          "*orvandel.tovek line 38: \"Track_Light\" looks like the setting track_lights mistyped; write "
          "track_lights = VALUE to use it, or begin the line with \"#\" to keep it as a note",
          "*orvandel.tovek line 39: light_from \"everyone\" is not one of: anyone, admins"},
         "two mistyped names, then a value it cannot use: each said once, in file order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AddonRun run;
        NotifySocket notify(run.dir.file("notify"));
        ASSERT_GE(notify.fd, 0);
        run.dir.write("orvandel.tovek", file_with_below(run.sim.port(), c.below));
        std::vector<std::string> cmd = {"env", "NOTIFY_SOCKET=" + notify.name};
        for (const auto& part : addon_command(VISTRELLE_DEFAULT_BIN)) cmd.push_back(part);
        ASSERT_TRUE(run.addon.start(cmd, run.dir.path(), run.dir.file("stdout.txt"), run.dir.file("stderr.txt")));
        expect_refused(run, c.lines);
        EXPECT_EQ(notify.next("the status of the refusal"), "STATUS=" + c.lines[0].substr(1));
        EXPECT_TRUE(notify.quiet()) << "no READY=1: the add-on never started";
    }
}

TEST(TrackLightsE2E, TheCheckerSaysWhatTheAddOnSays) {
    AddonRun run;
    ASSERT_TRUE(run.start(file_with_below(run.sim.port(), "note\nnote\ntrack_lights = main 3\n")));
    auto status = await_exit(run.addon, "the program's exit over its settings");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, EX_CONFIG_STATUS);
    const auto err = lines_of(run.err());
    ASSERT_EQ(err.size(), 1u) << run.err();
    const std::string head = "*orvandel.tovek line 39: ";
    // rfind from position 0 matches only at the start. It also guards the substr below, which
    // throws when the line is shorter than the head.
    ASSERT_EQ(err[0].rfind(head, 0), 0u) << err[0];
    const std::string sentence = err[0].substr(head.size());

    ChildProcess checker;
    // The checker runs in the same directory on the very file the add-on refused, so both judge
    // the same bytes.
    ASSERT_TRUE(checker.start(check_command({"orvandel.tovek"}), run.dir.path(), run.dir.file("check.out"),
                              run.dir.file("check.err")));
    EXPECT_EQ(await_exit(checker, "vistrelle-check's exit"), 1) << "an error";
    EXPECT_NE(run.dir.read("check.out").find("orvandel.tovek:39: error: " + sentence), std::string::npos)
        << "the add-on said: " << sentence << "\nthe checker:\n" << run.dir.read("check.out");
}

TEST(TrackLightsE2E, AValueItTakesConnectsAndGreetsAsAlways) {
    struct Case {
        const char* below;
        bool on;  // identifies as version 8 and gives the lights back before the greeting
    };
    for (const Case c : {Case{"track_lights = main\n", true}, Case{"notes\nTRACK_LIGHTS = layout 7\n", true},
                         Case{"track_lights = off\n", false}, Case{"track_lights =\n", false}}) {
        SCOPED_TRACE(c.below);
        AddonRun run;
        ASSERT_TRUE(run.start(file_with_below(run.sim.port(), c.below)));
        ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
        auto isi = await_packet(run.sim, "the IS_ISI", startup_timeout_ms());
        ASSERT_TRUE(isi);
        EXPECT_EQ((*isi)[1], 1) << "the identification comes first";
        EXPECT_EQ((*isi)[8], c.on ? 8 : 0) << "InSimVer";
        ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));
        if (c.on) {
            auto reset = await_packet(run.sim, "the lights given back");
            ASSERT_TRUE(reset);
            EXPECT_EQ(to_hex(*reset), "08 3c 00 00 04 00 00 00");
        }
        for (int i = 1; i <= 6; ++i) {
            auto line = await_packet(run.sim, "greeting line " + std::to_string(i));
            ASSERT_TRUE(line);
            EXPECT_EQ((*line)[1], 13) << "greeting lines are IS_MST";
        }
        run.sim.close();
        auto status = await_exit(run.addon, "the program's exit after the simulator closed the link");
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 255) << "it ran as always, to the end of the link";
        EXPECT_EQ(lines_of(run.err()), (std::vector<std::string>{closed_line(run), RECEIVE_FAILURE}));
    }
}

TEST(NamedLinesE2E, ALightFromValueItCannotUseEndsItWithStatus78BeforeItConnects) {
    AddonRun run;
    ASSERT_TRUE(run.start(file_with_below(run.sim.port(), "notes\nlight_from = everyone\n")));
    expect_refused(run, "*orvandel.tovek line 38: light_from \"everyone\" is not one of: anyone, admins");
}

// A line meant as a setting and read as a note would run as something else:
// light_from = admins mistyped would let every player start the light.
TEST(NamedLinesE2E, AMistypedNameEndsItWithStatus78BeforeItConnectsAndTheCheckerCallsItAnError) {
    struct Case {
        std::string below;
        int line;
        std::string word;
        std::string name;
    };
    const Case cases[] = {
        {"note\nlight-from = admins\n", 38, "light-from", "light_from"},
        {"light_frm = admins\n", 37, "light_frm", "light_from"},
        {"note\nnote\ntrack-lights = main\n", 39, "track-lights", "track_lights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        const std::string sentence = "\"" + c.word + "\" looks like the setting " + c.name + " mistyped; write " +
                                     c.name + " = VALUE to use it, or begin the line with \"#\" to keep it as a note";
        AddonRun run;
        ASSERT_TRUE(run.start(file_with_below(run.sim.port(), c.below)));
        expect_refused(run, "*orvandel.tovek line " + std::to_string(c.line) + ": " + sentence);

        ChildProcess checker;
        ASSERT_TRUE(checker.start(check_command({"orvandel.tovek"}), run.dir.path(), run.dir.file("check.out"),
                                  run.dir.file("check.err")));
        EXPECT_EQ(await_exit(checker, "vistrelle-check's exit"), 1) << "an error";
        // The whole line, whichever line end the platform's checker writes.
        const std::string error = "orvandel.tovek:" + std::to_string(c.line) + ": error: " + sentence +
                                  " (the add-on ends with exit status 78 before it connects)";
        const auto out = lines_of(run.dir.read("check.out"));
        EXPECT_NE(std::find(out.begin(), out.end(), error), out.end()) << run.dir.read("check.out");
    }
}

}  // namespace
