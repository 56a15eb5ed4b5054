// Runs the real program in a temporary directory against a scripted simulator
// on 127.0.0.1.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "sim_peer.h"
#include "temp_dir.h"
#include "waits.h"

// A 36-line settings file: `values` by line number (1-36), every other line
// empty; host and port point at `port` on 127.0.0.1 unless given.
std::string settings_file(std::uint16_t port, std::map<int, std::string> values = {},
                          const std::string& line_end = "\n");

struct AddonRun {
    TempDir dir;
    SimPeer sim;
    ChildProcess addon;

    AddonRun() = default;
    AddonRun(const AddonRun&) = delete;
    AddonRun& operator=(const AddonRun&) = delete;
    // A run that started cleanly (start_and_connect) and still runs has
    // written nothing on standard error: the test fails otherwise.
    ~AddonRun();

    // Writes `settings` (if not empty) as the settings file and starts the
    // program. False when it could not be started.
    bool start(const std::string& settings);
    // Starts the program with the default settings file and completes the
    // handshake: accepts, reads the IS_ISI, answers IS_VER. The greeting's six
    // lines are left to read.
    bool start_and_connect(std::map<int, std::string> values = {}, const std::string& version = "0.7F",
                           std::uint16_t insim_version = 9);

    std::string out() const { return dir.read("stdout.txt"); }
    std::string err() const { return dir.read("stderr.txt"); }
    Bytes isi;  // the IS_ISI received by start_and_connect
    // Set by start_and_connect: settings and link were good, so nothing may
    // reach standard error until the link ends.
    bool started_cleanly = false;
};

constexpr const char* RECEIVE_FAILURE = "*Failed to receive Live For Speed packages";
// The link's cause lines for a stream the stand-in closed, and for a reset:
// they name its address and port.
std::string closed_line(const AddonRun& run);
std::string reset_line(const AddonRun& run);
// The program ended the way a failed reception ends it: its line last on
// standard error, status -1 (255), and the banner still on standard output.
// After a clean start the failure line is alone on standard error, or comes
// right after one of `causes` (the link's cause line) when any is given.
// Fails the running test otherwise.
void expect_receive_failure_end(AddonRun& run, const std::vector<std::string>& causes = {});

// Lines of `text`, split at line feeds, carriage returns dropped.
std::vector<std::string> lines_of(const std::string& text);
// The Msg text of an IS_MST, up to its zero byte.
std::string mst_text(const Bytes& packet);
