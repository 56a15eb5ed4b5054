// The real vistrelle-check converting settings saved as UTF-8, and the real
// add-on sending the result: players get the bytes of the simulator's code
// pages in the chat lines and on the buttons. Under Wine the Windows checker
// ($VISTRELLE_CHECK_BIN) converts, with the Windows converter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "conversion_cases.h"
#include "checker_command.h"
#include "e2e_support.h"

namespace {

std::string hex_of(const std::string& bytes) { return to_hex(Bytes(bytes.begin(), bytes.end())); }

// Runs the checker in `dir` (file names relative to it, which Wine takes as
// they are) and returns its exit status, or -1 when it did not end.
int run_checker(const TempDir& dir, const std::vector<std::string>& args) {
    ChildProcess checker;
    if (!checker.start(check_command(args), dir.path(), dir.file("check.out"), dir.file("check.err"))) return -1;
    return await_exit(checker, "vistrelle-check's exit").value_or(-1);
}

bool exists(const TempDir& dir, const std::string& name) { return std::ifstream(dir.file(name)).is_open(); }

// Line `number` (from 1) of a settings file, or "" past its end.
std::string line_of(const std::string& text, int number) {
    const auto lines = lines_of(text);
    return number <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(number - 1)] : "";
}

TEST(ConvertProgram, ConvertsEveryTextOfTheTable) {
    for (const ConversionCase& c : CONVERTED_TEXTS) {
        TempDir dir;
        dir.write("utf8.tovek", settings_file(29999, {{30, c.utf8}}));
        ASSERT_EQ(run_checker(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"}), 0)
            << c.why << "\n" << dir.read("check.err");
        EXPECT_EQ(hex_of(line_of(dir.read("new.tovek"), 30)), hex_of(c.expected)) << c.why;
    }
    for (const RefusedCase& c : REFUSED_TEXTS) {
        TempDir dir;
        dir.write("utf8.tovek", settings_file(29999, {{30, c.utf8}}));
        EXPECT_EQ(run_checker(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"}), 1) << c.why;
        EXPECT_NE(dir.read("check.err").find("utf8.tovek:30:" + std::to_string(c.column) + ": error: "),
                  std::string::npos)
            << c.why << "\n" << dir.read("check.err");
        EXPECT_FALSE(exists(dir, "new.tovek")) << c.why;
    }
}

// Standard output carries the file byte for byte: no CR before the line
// feeds on Windows, and no message among the bytes.
TEST(ConvertProgram, StandardOutputHoldsTheFileAlone) {
    TempDir dir;
    dir.write("utf8.tovek", settings_file(29999, {{30, "^1Espa\xC3\xB1" "a"}}));
    ASSERT_EQ(run_checker(dir, {"--convert", "utf8.tovek"}), 0) << dir.read("check.err");
    EXPECT_EQ(hex_of(dir.read("check.out")), hex_of(settings_file(29999, {{30, "^1Espa\xF1" "a"}})));
}

// The text of an IS_BTN: from byte 12 up to its zero byte or the end.
std::string button_text(const Bytes& packet) { return text_in(packet, 12, packet.size()); }

// The example saved as UTF-8, pointed at `port`, converted by the checker.
std::string converted_example(const TempDir& dir, std::uint16_t port) {
    std::ifstream in(VISTRELLE_UTF8_EXAMPLE, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    std::string example = whole.str();
    std::string text;
    for (int line = 1; line <= 36; ++line) {
        std::string value = line_of(example, line);
        if (line == 2) value = "127.0.0.1";
        if (line == 5) value = std::to_string(port);
        text += value + "\n";
    }
    dir.write("utf8.tovek", text);
    if (run_checker(dir, {"--convert", "utf8.tovek", "-o", "orvandel.tovek"}) != 0) {
        ADD_FAILURE() << "the example did not convert:\n" << dir.read("check.err");
        return "";
    }
    return dir.read("orvandel.tovek");
}

TEST(ConvertedSettingsE2E, PlayersGetTheTextsInTheSimulatorsCodePages) {
    AddonRun run;
    const std::string settings = converted_example(run.dir, run.sim.port());
    ASSERT_FALSE(settings.empty());
    ASSERT_TRUE(run.start(settings));
    ASSERT_TRUE(await_connection(run.sim, "the program to connect"));
    ASSERT_TRUE(await_packet(run.sim, "the IS_ISI", startup_timeout_ms()));
    ASSERT_TRUE(run.sim.send(sim_packets::ver("0.7F", 9)));

    std::vector<std::string> greeting;
    for (int i = 0; i < 6; ++i) {
        auto p = await_packet(run.sim, "greeting line " + std::to_string(i + 1));
        ASSERT_TRUE(p);
        greeting.push_back(mst_text(*p));
    }
    // "facebook.example/equipo.españa"
    EXPECT_EQ(hex_of(greeting[3]), hex_of("/msg ^1>> ^7Our facebook is: ^7facebook.example/equipo.espa\xF1" "a"));

    // A player joins: the panel's buttons and the welcome lines.
    ASSERT_TRUE(run.sim.send(sim_packets::ncn(2, "mara", "Mara")));
    std::vector<Bytes> welcome;
    for (int i = 0; i < 18; ++i) {
        auto p = await_packet(run.sim, "welcome packet " + std::to_string(i + 1) + " of 18");
        ASSERT_TRUE(p);
        welcome.push_back(*p);
    }
    const std::string server = "^1Espa\xF1" "a ^7^E\xA3\xF3" "d\x9F";  // "^1España ^7Łódź"
    EXPECT_EQ(hex_of(button_text(welcome[4])), hex_of("^7" + server)) << "the server name's button";
    EXPECT_EQ(hex_of(button_text(welcome[9])), hex_of("^7^2\xA1Vamos!")) << "panel text a: \"^2¡Vamos!\"";
    EXPECT_EQ(hex_of(mst_text(welcome[13])), hex_of("/msg ^1>> ^7Welcome to ^3" + server));
    // "^7Jedź czysto, bawcie się dobrze"
    EXPECT_EQ(hex_of(mst_text(welcome[16])), hex_of("/msg ^1>> ^7^7Jed^E\x9F czysto, bawcie si\xEA dobrze"));

    // "!r1": the five info buttons, one in each language.
    ASSERT_TRUE(run.sim.send(sim_packets::mso("Mara : ^L!r1", 9, 2, 0, 2)));
    const std::string info[5] = {
        "^3Reglas \xB7 Regras",                                              // "·" in 1252
        "^71. ^G\xCA\xE1\xE8\xE1\xF1\xDE \xEF\xE4\xDE\xE3\xE7\xF3\xE7",      // "Καθαρή οδήγηση"
        "^72. ^C\xD3\xE2\xE0\xE6\xE0\xE9\xF2\xE5 \xF1\xE8\xED\xE8\xE5 \xF4\xEB\xE0\xE3\xE8",  // "Уважайте синие флаги"
        "^73. ^J\x82\xD4\x82\xC2\x82\xAF\x82\xC8\x82\xA2\x82\xC5",            // "ぶつけないで"
        "^74. Viel Spa\xDF in Z\xFCrich",                                    // "ß" and "ü" in 1252
    };
    for (int i = 0; i < 5; ++i) {
        auto p = await_packet(run.sim, "info button " + std::to_string(i + 1));
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)[1], 45) << "an IS_BTN";
        EXPECT_EQ(hex_of(button_text(*p)), hex_of(info[i])) << "info line " << i + 1;
    }
}

}  // namespace
