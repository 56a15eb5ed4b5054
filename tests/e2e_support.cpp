/*
 * Writes the settings, launches the program against the scripted simulator and checks how a run
 * ends. Launching comes first, then the handshake, which sets started_cleanly once the version
 * answer is sent. That flag decides how strictly standard error is judged, both when a run is
 * destroyed and after a failed reception.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>

std::string settings_file(std::uint16_t port, std::map<int, std::string> values, const std::string& line_end) {
    values.emplace(2, "127.0.0.1");
    values.emplace(5, std::to_string(port));
    std::string text;
    for (int line = 1; line <= 36; ++line) {
        auto it = values.find(line);
        if (it != values.end()) text += it->second;
        text += line_end;
    }
    return text;
}

bool AddonRun::start(const std::string& settings) {
    // An empty text writes no file at all, not an empty one.
    if (!settings.empty()) dir.write("orvandel.tovek", settings);
    return addon.start(addon_command(VISTRELLE_DEFAULT_BIN), dir.path(), dir.file("stdout.txt"),
                       dir.file("stderr.txt"));
}

bool AddonRun::start_and_connect(std::map<int, std::string> values, const std::string& version,
                                 std::uint16_t insim_version) {
    if (!start(settings_file(sim.port(), std::move(values)))) return false;
    if (!await_connection(sim, "the program to connect")) return false;
    auto packet = await_packet(sim, "the IS_ISI", startup_timeout_ms());
    if (!packet) return false;
    isi = *packet;
    // Any earlier return leaves the flag false, so the destructor does not add a standard error
    // failure to a failed handshake.
    started_cleanly = sim.send(sim_packets::ver(version, insim_version));
    return started_cleanly;
}

AddonRun::~AddonRun() {
    // A program that has already exited is skipped, since the end of its link may have written
    // lines there.
    if (started_cleanly && addon.running()) {
        EXPECT_EQ(err(), "") << "standard error of a run that started cleanly, while its link still lives";
    }
}

std::string closed_line(const AddonRun& run) {
    return "(CInSim)The simulator at 127.0.0.1 port " + std::to_string(run.sim.port()) + " closed the link";
}

std::string reset_line(const AddonRun& run) {
    return "(CInSim)The link to 127.0.0.1 port " + std::to_string(run.sim.port()) + " was reset";
}

void expect_receive_failure_end(AddonRun& run, const std::vector<std::string>& causes) {
    auto status = await_exit(run.addon, "the program's exit after the failed reception");
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 255) << "-1 means it was ended by a signal";
    auto err = lines_of(run.err());
    // back() below needs at least one line; this assertion leaves only this function, and the
    // caller goes on.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), RECEIVE_FAILURE);
    if (run.started_cleanly) {
        if (causes.empty()) {
            EXPECT_EQ(err, std::vector<std::string>{RECEIVE_FAILURE}) << "nothing on standard error before the link ended";
        } else {
            ASSERT_EQ(err.size(), 2u) << "the cause, then the failure line: " << run.err();
            EXPECT_NE(std::find(causes.begin(), causes.end(), err[0]), causes.end()) << "the cause: " << err[0];
        }
    }
    EXPECT_NE(run.out().find("*Connected to LFS version: 0.7F"), std::string::npos);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // Keeps a last line without a line feed: "a\n\nb" gives "a", "" and "b", while "a\n" gives
    // just "a".
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string mst_text(const Bytes& packet) { return text_in(packet, 4, packet.size()); }
