// Converting settings saved as UTF-8 into the simulator's code pages: the
// table of texts, whole files, and what the command promises (the original is
// never overwritten, nothing is written when something cannot be converted).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check_command.h"
#include "conversion_cases.h"
#include "settings_check.h"
#include "settings_convert.h"
#include "sim_peer.h"
#include "temp_dir.h"

namespace {

std::string hex_of(const std::string& bytes) { return to_hex(Bytes(bytes.begin(), bytes.end())); }

// 36 lines, each "line N" unless given in `values`.
std::string file_with(const std::map<int, std::string>& values, const std::string& line_end = "\n") {
    std::string text;
    for (int line = 1; line <= 36; ++line) {
        const auto given = values.find(line);
        text += (given != values.end() ? given->second : "line " + std::to_string(line)) + line_end;
    }
    return text;
}

// A file the checker finds clean, with `values` put in.
std::string clean_file_with(std::map<int, std::string> values) {
    values.emplace(2, "127.0.0.1");
    values.emplace(5, "29999");
    return file_with(values);
}

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun run_in(const TempDir& dir, std::vector<std::string> args) {
    for (std::string& arg : args) {
        if (!arg.empty() && arg[0] != '-' && arg.find('/') == std::string::npos) arg = dir.file(arg);
    }
    std::ostringstream out, err;
    const int status = run_check(args, out, err);
    return {status, out.str(), err.str()};
}

bool exists(const TempDir& dir, const std::string& name) {
    return std::ifstream(dir.file(name)).is_open();
}

TEST(ConvertText, WritesEveryCharacterInTheFirstPageThatHasIt) {
    PageEncoder encoder;
    for (const ConversionCase& c : CONVERTED_TEXTS) {
        std::vector<Unconvertible> refused;
        const std::string got = convert_text(c.utf8, 30, encoder, refused);
        EXPECT_EQ(hex_of(got), hex_of(c.expected)) << c.why;
        EXPECT_TRUE(refused.empty()) << c.why;
    }
}

TEST(ConvertText, RefusesWhatNoPageHasAndNamesLineAndColumn) {
    PageEncoder encoder;
    for (const RefusedCase& c : REFUSED_TEXTS) {
        std::vector<Unconvertible> refused;
        convert_text(c.utf8, 30, encoder, refused);
        ASSERT_EQ(refused.size(), 1u) << c.why;
        EXPECT_EQ(refused[0].line, 30) << c.why;
        EXPECT_EQ(refused[0].column, c.column) << c.why;
    }
}

TEST(ConvertFile, RewritesOnlyTheShownTextsSavedAsUtf8) {
    PageEncoder encoder;
    const std::string polish = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // "Łódź"
    const std::map<int, std::string> before = {
        {1, "ignored: " + polish},
        {2, "h\xC3\xB6st.example"},          // the name lookup takes bytes as written
        {8, "p\xC3\xA4ss"},                  // the simulator compares the password byte for byte
        {14, polish},
        {20, "Espa\xF1" "a " + polish},      // a byte that is no UTF-8: code-page text already
        {26, "^J\x82\xD4\x82\xC2"},          // converted before; D4 82 only looks like UTF-8
        {30, "^1" + polish},
    };
    for (const std::string line_end : {"\n", "\r\n"}) {
        std::string text = file_with(before, line_end) + polish + line_end + polish;  // lines 37 and 38
        const ConvertedFile got = convert_settings_file(text, encoder);
        std::map<int, std::string> after = before;
        after[14] = "^E\xA3\xF3" "d\x9F";
        after[30] = "^1^E\xA3\xF3" "d\x9F";
        EXPECT_EQ(hex_of(got.bytes), hex_of(file_with(after, line_end) + polish + line_end + polish))
            << "line end " << hex_of(line_end);
        EXPECT_EQ(got.characters, 6);
        EXPECT_EQ(got.lines, 2);
        EXPECT_TRUE(got.refused.empty());
        EXPECT_EQ(hex_of(convert_settings_file(got.bytes, encoder).bytes), hex_of(got.bytes))
            << "a converted file is converted again to the same bytes";
    }
}

TEST(ConvertCommand, WritesTheFileToStandardOutputAndEveryMessageToStandardError) {
    TempDir dir;
    const std::string text = clean_file_with({{30, "^1Espa\xC3\xB1" "a"}});
    dir.write("utf8.tovek", text);
    const auto run = run_in(dir, {"--convert", "utf8.tovek"});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
    EXPECT_EQ(hex_of(run.out), hex_of(clean_file_with({{30, "^1Espa\xF1" "a"}})));
    EXPECT_NE(run.err.find("1 character converted on 1 line, written to standard output; no errors, no warnings"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(dir.read("utf8.tovek"), text) << "the original stays";
}

TEST(ConvertCommand, WritesToTheOutputFileButNeverOverTheOriginal) {
    TempDir dir;
    const std::string text = clean_file_with({{33, "\xC2\xA1Vamos!"}});
    dir.write("utf8.tovek", text);
    auto run = run_in(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(hex_of(dir.read("new.tovek")), hex_of(clean_file_with({{33, "\xA1Vamos!"}})));

    for (const std::string& same : {dir.file("utf8.tovek"), dir.path() + "/./utf8.tovek"}) {
        run = run_in(dir, {"-o", same, "--convert", "utf8.tovek"});
        EXPECT_EQ(run.status, CHECK_UNREADABLE) << same;
        EXPECT_NE(run.err.find("the original is never overwritten"), std::string::npos) << run.err;
        EXPECT_EQ(dir.read("utf8.tovek"), text) << same;
    }
}

// Below line 36 the file is the operator's: notes, in any encoding, and the
// track_lights line go into the converted file byte for byte.
TEST(ConvertCommand, KeepsTheLinesBelowTheSettingsAsTheyAre) {
    TempDir dir;
    const std::string below = "Notes: caf\xC3\xA9 \xE2\x82\xAC " + std::string(150, '-') +
                              "\r\ntrack_lights = layout 5\n\nlast, no line feed \xC5\x82";
    dir.write("utf8.tovek", clean_file_with({{30, "Caf\xC3\xA9"}}) + below);
    const auto run = run_in(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
    EXPECT_EQ(hex_of(dir.read("new.tovek")), hex_of(clean_file_with({{30, "Caf\xE9"}}) + below));
    EXPECT_NE(run.err.find("1 character converted on 1 line"), std::string::npos) << run.err;
}

// The converted file holds the admin password too: it gets the original's
// mode, not the umask's, so that it is no more readable than the original.
TEST(ConvertCommand, WritesTheFileWithTheModeOfTheOriginal) {
    namespace fs = std::filesystem;
    const fs::perms all_read = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;
    struct Row {
        fs::perms original;
        bool output_there;  // an older output file, readable by everyone, is written over
        const char* why;
    };
    const Row rows[] = {
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false, "0640, the guide's mode"},
        {fs::perms::owner_read | fs::perms::owner_write, false, "0600, the owner alone"},
        {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true,
         "an older output file of mode 0644 takes 0640 too"},
        {all_read, false, "0644: no stricter than the original either, and the check warns as for the original"},
    };
    const mode_t old_umask = ::umask(022);  // a common umask, under which a new file is 0644
    for (const Row& row : rows) {
        TempDir dir;
        dir.write("utf8.tovek", clean_file_with({{33, "\xC2\xA1Vamos!"}}));
        fs::permissions(dir.file("utf8.tovek"), row.original, fs::perm_options::replace);
        if (row.output_there) {
            dir.write("new.tovek", "old\n");
            fs::permissions(dir.file("new.tovek"), all_read, fs::perm_options::replace);
        }
        const auto run = run_in(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"});
        EXPECT_EQ(run.status, CHECK_CLEAN) << row.why << ": " << run.err;
        EXPECT_EQ(fs::status(dir.file("new.tovek")).permissions(), row.original) << row.why;
        EXPECT_EQ(hex_of(dir.read("new.tovek")), hex_of(clean_file_with({{33, "\xA1Vamos!"}}))) << row.why;

        // The next check of the file written finds its mode as the original's.
        const auto check = run_in(dir, {"new.tovek"});
        const bool warned = check.out.find("everyone may read this file") != std::string::npos;
        EXPECT_EQ(warned, row.original == all_read) << row.why << ":\n" << check.out;
    }
    ::umask(old_umask);
}

TEST(ConvertCommand, WritesNothingWhenACharacterHasNoPage) {
    TempDir dir;
    dir.write("utf8.tovek", clean_file_with({{11, "ok \xC5\x81"}, {20, "a\xC2\x85"}, {30, "Hola \xF0\x9F\x98\x80"}}));
    const auto run = run_in(dir, {"--convert", "utf8.tovek", "-o", "new.tovek"});
    EXPECT_EQ(run.status, CHECK_ERRORS);
    EXPECT_NE(run.err.find(dir.file("utf8.tovek") + ":30:6: error: \"\xF0\x9F\x98\x80\" (F0 9F 98 80) is in none of "
                                                    "the simulator's code pages"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(":20:2: error: the control character C2 85 is in none"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\xC2\x85"), std::string::npos) << "a control character goes to no terminal";
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(exists(dir, "new.tovek"));
    EXPECT_EQ(run_in(dir, {"--convert", "utf8.tovek"}).out, "") << "nor on standard output";
}

// Conversion can make a value longer (an escape costs two bytes, the letter
// one less than in UTF-8), so the result is checked like any file.
TEST(ConvertCommand, ChecksTheResultAgain) {
    TempDir dir;
    // 97 + 2 bytes of UTF-8 is 99; converted, 97 + "^E" + 1 is 100.
    dir.write("long.tovek", clean_file_with({{14, std::string(97, 'a') + "\xC5\x82"}}));
    auto run = run_in(dir, {"--convert", "long.tovek", "-o", "new.tovek"});
    EXPECT_EQ(run.status, CHECK_ERRORS);
    EXPECT_NE(run.err.find("new.tovek:14: error: the line has 100 or more characters"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("written to " + dir.file("new.tovek") + "; 1 error, 1 warning"), std::string::npos)
        << "written, and the status says the result will not work as meant:\n" << run.err;
    EXPECT_EQ(dir.read("new.tovek").size(), dir.read("long.tovek").size() + 1);

    // 30 + 2 bytes fit the 32 that greeting line 4 leaves; 30 + 3 do not.
    dir.write("cut.tovek", clean_file_with({{14, std::string(30, 'f') + "\xC5\x82"}}));
    run = run_in(dir, {"--convert", "cut.tovek", "-o", "new.tovek"});
    EXPECT_EQ(run.status, CHECK_CLEAN) << run.err;
    EXPECT_NE(run.err.find("new.tovek:14: warning: facebook_text has 33 characters"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no errors, 1 warning"), std::string::npos) << run.err;
    EXPECT_TRUE(exists(dir, "new.tovek"));
}

TEST(ConvertCommand, RefusesCommandLinesItCannotRead) {
    TempDir dir;
    dir.write("s.tovek", clean_file_with({}));
    const std::vector<std::vector<std::string>> bad = {
        {"--convert"},                                  // no file
        {"-o", "new.tovek", "s.tovek"},                 // -o only with --convert
        {"--convert", "s.tovek", "other.tovek"},        // one file at a time
        {"--convert", "s.tovek", "-o"},                 // -o without a name
        {"--convert", "s.tovek", "-o", "a", "-o", "b"}, // two outputs
        {"--convert", "", "-o", "new.tovek"},           // an empty name
        {"--unknown", "s.tovek"},
    };
    for (const auto& args : bad) {
        const auto run = run_in(dir, args);
        EXPECT_EQ(run.status, CHECK_UNREADABLE) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(run.err.find("usage: vistrelle-check"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(exists(dir, "new.tovek"));
}

TEST(CheckUtf8Warning, NamesTheConversionForShownTextsOnly) {
    TempDir dir;
    dir.write("s.tovek", clean_file_with({{8, "p\xC3\xA4ss"}, {30, "Espa\xC3\xB1" "a"}, {33, "^J\x82\xD4\x82\xC2"}}));
    const auto run = run_in(dir, {"s.tovek"});
    EXPECT_NE(run.out.find(":30: warning: server_name holds 1 character saved as UTF-8"), std::string::npos);
    EXPECT_NE(run.out.find("\"vistrelle-check --convert " + dir.file("s.tovek") +
                           " -o NEW_FILE\" writes the texts in the simulator's code pages"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("write it with ASCII letters only (conversion leaves admin_password as written"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(":33: warning"), std::string::npos) << "932 bytes are no UTF-8:\n" << run.out;
}

}  // namespace
