// The stand-in's prompt in a real terminal: simhost runs the real add-on
// inside tmux, keys go in with send-keys while the view redraws, and the
// screen is read back with capture-pane. tmux must be installed: without it
// these tests fail, they never skip.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "waits.h"

namespace {

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
    return out;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

bool tmux_installed() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// One tmux server of its own (its socket in a temporary directory) with one
// window of the given size, running simhost with the add-on between two
// records of the terminal's modes.
class Terminal {
public:
    Terminal() : socket_(dir_.file("tmux.sock")), state_(dir_.path() + "/state") {}
    ~Terminal() { tmux("kill-server"); }

    // Run number N records its terminal modes in beforeN and afterN, its
    // exit status in statusN and simhost's process id in pidN.
    void start(int columns, int rows, std::string addon = "") {
        const char* bin = std::getenv("VISTRELLE_BIN");
        if (addon.empty()) addon = bin != nullptr && *bin != '\0' ? bin : VISTRELLE_DEFAULT_BIN;
        const std::string suffix = std::to_string(runs_++);
        dir_.write("run" + suffix + ".sh",
                   // Ctrl-C goes to the whole foreground group: the script
                   // must outlive it, as an interactive shell does.
                   "trap : INT\nstty -g >" + dir_.file("before" + suffix) + "\n" + "XDG_STATE_HOME=" + state_ +
                       " sh -c 'echo $$ >" + dir_.file("pid" + suffix) + "; exec \"$@\"' simhost " + SIMHOST_BIN +
                       " --run " + addon + " --settings " + VISTRELLE_EXAMPLE_SETTINGS + "\n" + "echo $? >" +
                       dir_.file("status" + suffix) + "\n" + "stty -g >" +
                       dir_.file("after.tmp") + " && mv " + dir_.file("after.tmp") + " " +
                       dir_.file("after" + suffix) + "\n" + "exec sleep 600\n");
        tmux("new-session -d -s run" + suffix + " -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
             " 'sh " + dir_.file("run" + suffix + ".sh") + "'");
        target_ = "run" + suffix;
    }

    // Runs one tmux command against this server; its output.
    std::string tmux(const std::string& args) const {
        return run_command("tmux -S " + socket_ + " -f /dev/null " + args + " 2>&1");
    }
    void keys(const std::string& names) const { tmux("send-keys -t " + target_ + " " + names); }
    void type(const std::string& text) const { tmux("send-keys -t " + target_ + " -l '" + text + "'"); }
    // Raw bytes as the terminal would send them, in hex.
    void bytes(const std::string& hex) const { tmux("send-keys -t " + target_ + " -H " + hex); }

    std::vector<std::string> screen() const {
        std::vector<std::string> rows;
        std::istringstream in(tmux("capture-pane -p -t " + target_));
        for (std::string row; std::getline(in, row);) rows.push_back(row);
        return rows;
    }
    std::string row_from_bottom(std::size_t k) const {
        const auto rows = screen();
        return rows.size() > k ? rows[rows.size() - 1 - k] : "";
    }
    std::string prompt_row() const { return row_from_bottom(0); }
    std::string status_row() const { return row_from_bottom(2); }
    std::string note_row() const { return row_from_bottom(1); }
    int cursor_column() const { return std::atoi(tmux("display -p -t " + target_ + " '#{cursor_x}'").c_str()); }
    std::string whole_screen() const {
        std::string all;
        for (const auto& row : screen()) all += row + "\n";
        return all;
    }

    bool connected() const {
        return await_true([this] { return status_row().rfind(" connected |", 0) == 0; },
                          "the status line to say connected", startup_timeout_ms());
    }
    // Two frames drawn after now: the status line's clock moves with each.
    bool two_redraws() const {
        std::string seen = status_row();
        for (int frames = 0; frames < 2; ++frames) {
            if (!await_true([&] { return status_row() != seen; }, "a redraw of the view")) return false;
            seen = status_row();
        }
        return true;
    }

    std::string record(const std::string& name) const { return dir_.read(name); }
    bool ended(int run) const {
        return await_true([&] { return !dir_.read("after" + std::to_string(run)).empty(); },
                          "the end of run " + std::to_string(run) + " and the terminal's modes after it",
                          startup_timeout_ms());
    }
    std::string history_file() const { return state_ + "/vistrelle/simhost_history"; }

private:
    TempDir dir_;
    std::string socket_;
    std::string state_;
    std::string target_;
    int runs_ = 0;
};

class PromptInTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_installed()) FAIL() << "tmux is not installed (Debian: apt-get install tmux); the prompt cannot be tested";
        term_.start(120, 50);
        ASSERT_TRUE(term_.connected()) << term_.whole_screen();
    }
    // What is typed is shown, and the cursor stands in column `cursor`
    // (capture-pane leaves out blanks at the end of a row).
    void expect_prompt(const std::string& text, int cursor) const {
        std::string shown = "> " + text;
        shown.erase(shown.find_last_not_of(' ') + 1);
        // Both at once: between a frame and the line drawn over it the
        // cursor stands elsewhere for a moment.
        EXPECT_TRUE(await_true([&] { return term_.prompt_row() == shown && term_.cursor_column() == cursor; },
                               "the prompt row to show \"" + shown + "\""))
            << "prompt row: \"" << term_.prompt_row() << "\", cursor in column " << term_.cursor_column()
            << ", expected \"" << shown << "\" and column " << cursor << "\n"
            << term_.whole_screen();
    }
    void expect_note(const std::string& text) const {
        EXPECT_TRUE(await_true([&] { return term_.note_row().find(text) != std::string::npos; },
                               "the note row to say \"" + text + "\""))
            << "note row: \"" << term_.note_row() << "\"\n" << term_.whole_screen();
    }

    Terminal term_;
};

// Chat rows with a character the terminal draws two columns wide (hiragana
// "a", 0x82 0xA0 in page 932) still take exactly the 120 columns of the
// window: the first fills them to its last "E", in the second the wide
// character would stand in the last column and is left out. A row one
// column too wide would wrap and push the next row down.
TEST_F(PromptInTerminal, TypedTextAndWideCharactersStayThroughRedraws) {
    const std::string hiragana_a = "\xE3\x81\x82";
    // The greeting's six lines first: a line sent before its last one came
    // in would stand among them in the chat.
    const auto greeting_in = [&] {
        const auto rows = term_.screen();
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i].rfind(">> Web page:", 0) == 0) return rows[i + 1].rfind(">>---", 0) == 0;
        return false;
    };
    ASSERT_TRUE(await_true(greeting_in, "the greeting's last line")) << term_.whole_screen();
    term_.type("sayraw 0 hex:5E4A82A0" + repeated("78", 117) + "45");
    term_.keys("Enter");
    term_.type("sayraw 0 hex:" + repeated("78", 119) + "5E4A82A0");
    term_.keys("Enter");
    const std::string full_row = hiragana_a + std::string(117, 'x') + "E";
    const std::string cut_row(119, 'x');
    const auto rows_in_place = [&] {
        const auto rows = term_.screen();
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (rows[i] == full_row) return rows[i + 1] == cut_row && rows.size() == 50;
        return false;
    };
    EXPECT_TRUE(await_true(rows_in_place, "the two chat rows, one under the other")) << term_.whole_screen();

    term_.type("say Mara hel");
    expect_prompt("say Mara hel", 14);
    ASSERT_TRUE(term_.two_redraws()) << term_.whole_screen();
    expect_prompt("say Mara hel", 14);
    const std::string all = term_.whole_screen();
    EXPECT_TRUE(rows_in_place()) << all;
    EXPECT_EQ(all.find(hiragana_a, all.find(hiragana_a) + 1), std::string::npos)
        << "the cut wide character shows nowhere\n" << all;
}

TEST_F(PromptInTerminal, UpRecallsTheLastCommandWhichRunsAgain) {
    term_.type("join Mara");
    term_.keys("Enter");
    expect_note("Mara joins as connection 1");
    // Tab completes the command word and the joined player's name.
    term_.type("sa");
    term_.keys("Tab");
    expect_prompt("say", 5);
    term_.type(" M");
    term_.keys("Tab");
    expect_prompt("say Mara ", 11);
    term_.type("hello there");
    term_.keys("Enter");
    expect_note("Mara says \"hello there\"");
    term_.keys("Up");
    expect_prompt("say Mara hello there", 22);
    term_.keys("Enter");
    // The player's line is in the chat twice.
    EXPECT_TRUE(await_true(
        [&] {
            const std::string all = term_.whole_screen();
            const std::size_t first = all.find("Mara: hello there");
            return first != std::string::npos && all.find("Mara: hello there", first + 1) != std::string::npos;
        },
        "the recalled line in the chat a second time"))
        << term_.whole_screen();
    expect_prompt("", 2);
}

// The view shows the first player's screen; Shift+I at the prompt clears
// the welcome panel from it, and the second brings it back from the add-on.
TEST_F(PromptInTerminal, ShiftITwiceClearsThePanelAndBringsItBack) {
    // The server's name on panel button 54, along the top of the screen.
    const auto panel_shown = [&] {
        const auto rows = term_.screen();
        for (std::size_t i = 0; i < rows.size() && i < 6; ++i)
            if (rows[i].find("Demo Server") != std::string::npos) return true;
        return false;
    };
    EXPECT_NE(term_.status_row().find(" | the host's screen | "), std::string::npos) << term_.whole_screen();
    term_.type("join Mara");
    term_.keys("Enter");
    expect_note("Mara joins as connection 1");
    ASSERT_TRUE(await_true(panel_shown, "the welcome panel on Mara's screen")) << term_.whole_screen();
    EXPECT_NE(term_.status_row().find(" | Mara's screen | "), std::string::npos) << term_.whole_screen();
    term_.type("shi");
    term_.keys("Tab");
    term_.type("M");
    term_.keys("Tab");
    expect_prompt("shifti Mara ", 14);
    term_.keys("Enter");
    expect_note("Mara presses Shift+I: 12 buttons leave Mara's screen, the add-on is told (BFN_USER_CLEAR)");
    EXPECT_TRUE(await_true([&] { return !panel_shown(); }, "the panel gone from Mara's screen")) << term_.whole_screen();
    term_.keys("Up Enter");
    expect_note("Mara presses Shift+I: no buttons on Mara's screen, the add-on is asked for them (BFN_REQUEST)");
    EXPECT_TRUE(await_true(panel_shown, "the panel back on Mara's screen")) << term_.whole_screen();
}

TEST_F(PromptInTerminal, LeftThenAnInsertedCharacterEditsTheCommand) {
    term_.type("jon Mara");
    term_.keys("Left Left Left Left Left Left");
    expect_prompt("jon Mara", 4);
    term_.type("i");
    expect_prompt("join Mara", 5);
    term_.keys("Enter");
    expect_note("Mara joins as connection 1");
}

TEST_F(PromptInTerminal, StrayEscapeSequencesChangeNothing) {
    term_.type("join Mara");
    expect_prompt("join Mara", 11);
    const std::string status = term_.status_row();
    // F5, F12, an unknown CSI sequence, a mouse report, a lone Escape.
    term_.keys("F5 F12");
    term_.bytes("1b 5b 39 39 7e");
    term_.bytes("1b 5b 3c 30 3b 31 30 3b 35 4d");
    term_.keys("Escape");
    ASSERT_TRUE(term_.two_redraws()) << term_.whole_screen();
    expect_prompt("join Mara", 11);
    EXPECT_EQ(term_.status_row().substr(0, 40), status.substr(0, 40)) << term_.whole_screen();
    term_.keys("Enter");
    expect_note("Mara joins as connection 1");
}

TEST_F(PromptInTerminal, ResizeKeepsThePromptAndTheText) {
    term_.type("say Mara hi");
    term_.keys("Left Left");
    expect_prompt("say Mara hi", 11);
    term_.tmux("resize-window -t run0 -x 90 -y 40");
    ASSERT_TRUE(await_true([&] { return term_.screen().size() == 40; }, "the screen to have 40 rows"))
        << term_.whole_screen();
    ASSERT_TRUE(term_.two_redraws()) << term_.whole_screen();
    expect_prompt("say Mara hi", 11);
    EXPECT_EQ(term_.status_row().rfind(" connected |", 0), 0u) << term_.whole_screen();
}

TEST_F(PromptInTerminal, CtrlDRestoresTheTerminalAndTheHistoryOutlivesTheRun) {
    term_.type("join Mara");
    term_.keys("Enter");
    expect_note("Mara joins as connection 1");
    term_.keys("C-d");
    ASSERT_TRUE(term_.ended(0)) << term_.whole_screen();
    EXPECT_EQ(term_.record("after0"), term_.record("before0"));
    EXPECT_EQ(term_.record("status0"), "0\n") << term_.whole_screen();
    EXPECT_NE(term_.whole_screen().find("--- end of the add-on's console ---"), std::string::npos)
        << term_.whole_screen();

    // The next run finds the command under Up.
    term_.start(120, 50);
    ASSERT_TRUE(term_.connected()) << term_.whole_screen();
    term_.keys("Up");
    expect_prompt("join Mara", 11);
}

}  // namespace

namespace {

// Every way out of a run at the prompt leaves the terminal's modes as they
// were (Ctrl-D is above).
TEST(PromptWaysOut, EachLeavesTheTerminalAsItWas) {
    ASSERT_TRUE(tmux_installed()) << "tmux is not installed (Debian: apt-get install tmux)";
    struct WayOut {
        const char* why;
        std::function<void(const Terminal&, int pid)> act;
        const char* addon;  // empty: the real one
        bool success;       // exit status 0, else anything but 0
    };
    const WayOut ways[] = {
        {"quit", [](const Terminal& t, int) { t.type("quit"); t.keys("Enter"); }, "", true},
        {"Ctrl-C", [](const Terminal& t, int) { t.type("say"); t.keys("C-c"); }, "", true},
        {"SIGTERM", [](const Terminal& t, int pid) { t.type("say"); ::kill(pid, SIGTERM); }, "", true},
        {"the stand-in crashing", [](const Terminal& t, int pid) { t.type("say"); ::kill(pid, SIGSEGV); }, "", false},
        {"the add-on ending before it connects", [](const Terminal&, int) {}, "/bin/true", true},
    };
    for (const auto& way : ways) {
        Terminal term;
        term.start(100, 40, way.addon);
        if (*way.addon == '\0') {
            ASSERT_TRUE(term.connected()) << way.why << "\n" << term.whole_screen();
        }
        ASSERT_TRUE(await_true([&] { return !term.record("pid0").empty(); }, "the stand-in's pid",
                               startup_timeout_ms()))
            << way.why;
        const int pid = std::atoi(term.record("pid0").c_str());
        ASSERT_GT(pid, 0) << way.why;
        way.act(term, pid);
        ASSERT_TRUE(term.ended(0)) << way.why << "\n" << term.whole_screen();
        EXPECT_EQ(term.record("after0"), term.record("before0")) << way.why;
        EXPECT_EQ(term.record("status0") == "0\n", way.success) << way.why << ": " << term.record("status0");
    }
}

}  // namespace
