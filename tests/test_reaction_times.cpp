// The reaction times in the light and in the whole program, in memory: the
// setting's line; where the light asks for the simulator's time, the rest of
// the light unchanged; and the program on a FakeLink, its identification,
// its request for the cars on the track, a light whose replies the simulator
// sends meanwhile and the lines that follow it, in bytes and in 4-byte
// units, with times in hundredths and in milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "fake_link.h"
#include "pause_recording_clock.h"
#include "program.h"
#include "reaction_packets.h"
#include "reaction_referee.h"
#include "recording_sink.h"
#include "settings_text.h"
#include "start_light.h"

namespace {

using namespace reaction_packets;
using ms = std::chrono::milliseconds;

const char* on_off(ReactionTimes r) { return r == ReactionTimes::on ? "on" : "off"; }

TEST(ReactionTimesSetting, ValuesTakenAndRefused) {
    struct Case {
        std::string below;
        ReactionTimes value;
        int line;             // the line that set it, or 0
        std::string refusal;  // the add-on's line, or "" when taken
        const char* why;
    };
    const std::string not_one = " is not one of: off, on";
    const Case cases[] = {
        {"", ReactionTimes::off, 0, "", "no line: off, as today"},
        {"note\nreaction_times = on\n", ReactionTimes::on, 38, "", "on"},
        {"note\nreaction_times = off\n", ReactionTimes::off, 38, "", "off as written"},
        {"\tREACTION_TIMES=On \r\n", ReactionTimes::on, 37, "", "any case, blanks and CR LF"},
        {"reaction_times =\n", ReactionTimes::off, 37, "", "an empty value is off"},
        {"note\nreaction_times = yes\n", ReactionTimes::off, 0,
         "*orvandel.tovek line 38: reaction_times \"yes\"" + not_one, "yes is not on"},
        {"reaction_times = on\nnote\nreaction_times = on\n", ReactionTimes::off, 0,
         "*orvandel.tovek line 39: reaction_times is set twice, on lines 37 and 39; keep one of the two lines",
         "the line twice, even with the same value"},
        {"reaction_times on\n", ReactionTimes::off, 0,
         "*orvandel.tovek line 37: reaction_times needs \"=\" before its value, as in reaction_times = on; the "
         "line reads \"reaction_times on\", and the value is one of: off, on",
         "the \"=\" forgotten"},
        {"light_from = admins\nreaction_times = 1\n", ReactionTimes::off, 0,
         "*orvandel.tovek line 38: reaction_times \"1\"" + not_one, "a refusal turns nothing on"},
    };
    for (const Case& c : cases) {
        const Read r = read(file_with(c.below));
        EXPECT_STREQ(on_off(r.settings.reaction_times), on_off(c.value)) << c.why;
        EXPECT_EQ(r.report.reaction_times_line, c.line) << c.why;
        if (c.refusal.empty()) {
            EXPECT_EQ(r.report.fault, SettingFault::none) << c.why << ": " << fault_line(r.report);
        } else {
            EXPECT_EQ(fault_line(r.report), c.refusal) << c.why;
            EXPECT_EQ(r.settings.light_from, LightFrom::anyone) << c.why;
        }
    }
}

// The light with the reaction times on: the same packets and pauses, and a
// TINY_GTH after its first step, after green and after the deletions, each
// step's track lights included.
TEST(ReactionTimesLight, AsksForTheTimeAfterRedAfterGreenAndAtTheEnd) {
    for (const TrackLights lights : {TrackLights{}, TrackLights{TrackLightsMode::main, 0}}) {
        std::vector<std::string> plain;
        std::vector<std::string> timed;
        for (std::vector<std::string>* events : {&plain, &timed}) {
            RecordingSink sink;
            const auto take = [&] {
                for (const Bytes& p : sink.take()) events->push_back(to_hex(p));
            };
            PauseRecordingClock clock([&](int pause) {
                take();
                events->push_back("pause " + std::to_string(pause));
            });
            ReactionReferee referee;
            run_start_light(sink, clock, [] { return 0; }, lights, events == &timed ? &referee : nullptr);
            take();
        }
        const char* why = lights.mode == TrackLightsMode::off ? "the buttons alone" : "with the main lights";
        // The three requests, where each stands.
        std::vector<std::size_t> at;
        std::vector<std::string> without;
        for (std::size_t i = 0; i < timed.size(); ++i) {
            const Bytes p = timed[i].rfind("pause", 0) == 0 ? Bytes{} : from_hex(timed[i]);
            if (p.size() == 4 && p[0] == 0x04 && p[1] == 0x03 && p[3] == 0x08) {
                at.push_back(i);
            } else {
                without.push_back(timed[i]);
            }
        }
        EXPECT_EQ(without, plain) << why << ": nothing else of the light changes";
        ASSERT_EQ(at.size(), 3u) << why;
        EXPECT_EQ(timed[at[0] + 1], "pause 7000") << why << ": red's request ends the first step";
        EXPECT_EQ(std::count_if(timed.begin(), timed.begin() + static_cast<std::ptrdiff_t>(at[0]),
                                [](const std::string& e) { return e.rfind("0c 2d", 0) == 0 || e.rfind("10 2d", 0) == 0 ||
                                                                  e.rfind("18 2d", 0) == 0; }),
                  14)
            << why << ": after the 14 buttons that show red";
        EXPECT_EQ(timed[at[1] + 1], "pause 5000") << why << ": green's request, right before green's 5 s";
        EXPECT_EQ(at[2], timed.size() - 1) << why << ": the end's request is the light's last packet";
        const Bytes red = from_hex(timed[at[0]]);
        const Bytes green = from_hex(timed[at[1]]);
        const Bytes end = from_hex(timed[at[2]]);
        EXPECT_TRUE(red[2] != 0 && green[2] != 0 && end[2] != 0) << why;
        EXPECT_TRUE(red[2] != green[2] && green[2] != end[2] && red[2] != end[2]) << why;
    }
}

// The whole program on a fake clock of its own, from time 0. The simulator
// answers each TINY_GTH a little after it comes, carrying its ReqI.
class ProgramRun : protected FakeLinkParts {
public:
    ProgramRun() : insim(LINK_LIMITS, clock, core, transport) {}

    // Runs the program on `below` to the end of the stream. In 4-byte units
    // every packet the simulator sends has its Size byte counted in fours.
    int run(const std::string& below, bool fours = false, std::uint16_t insim_version = 9) {
        fours_ = fours;
        send_at(ms(0), sim_packets::ver("0.7F", insim_version));
        std::istringstream settings(settings_file(29999, {{11, "Ready"}}) + below);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run_program(insim, settings, clock, [] { return 0; });
        testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    // At `when`, the simulator sends `packets`, together.
    void send_at(ms when, std::vector<Bytes> packets) {
        clock.at(when, [this, packets]() mutable {
            for (Bytes& packet : packets) {
                if (fours_) packet[0] = static_cast<std::uint8_t>(packet.size() / 4);
                transport.deliver(packet);
            }
        });
    }
    void send_at(ms when, const Bytes& packet) { send_at(when, std::vector<Bytes>{packet}); }

    // At `when`, the reply to the `nth` TINY_GTH sent so far (1: the first),
    // with the simulator's time `time`.
    void reply_at(ms when, int nth, std::uint32_t time) {
        clock.at(when, [this, when, nth, time] {
            int seen = 0;
            for (const Bytes& p : transport.sent) {
                if (p.size() == 4 && p[1] == 0x03 && p[3] == 0x08 && ++seen == nth) {
                    Bytes reply = rtp(p[2], time);
                    if (fours_) reply[0] = 2;
                    transport.deliver(reply);
                    return;
                }
            }
            ADD_FAILURE() << "no TINY_GTH number " << nth << " to answer at " << when.count() << " ms";
        });
    }

    // The add-on's packets with their Size in bytes again, each checked to
    // have gone out in the simulator's unit after the IS_ISI, which goes
    // before the unit is known.
    std::vector<Bytes> sent_in_bytes() const {
        std::vector<Bytes> all;
        for (Bytes p : transport.sent) {
            if (fours_ && !all.empty()) {
                EXPECT_EQ(p[0] * 4u, p.size()) << to_hex(p);
                p[0] = static_cast<std::uint8_t>(p.size());
            }
            all.push_back(p);
        }
        return all;
    }

    void end_stream_at(ms when) {
        clock.at(when, [this] { transport.end_stream(); });
    }
    const std::vector<Bytes>& sent() const { return transport.sent; }

private:
    CInSim insim;
    bool fours_ = false;
    std::string err;
};

TEST(ReactionProgram, IdentifiesWithVersion8AndAsksForTheCarsRightAfterTheGreeting) {
    struct Case {
        const char* below;
        std::uint8_t insim_version;
        std::vector<std::string> after_greeting;  // "R" for any ReqI but 0
        const char* why;
    };
    const Case cases[] = {
        {"", 0, {}, "no line: as today"},
        {"reaction_times = off\n", 0, {}, "off: as today"},
        {"reaction_times = on\n", 8, {"04 03 R 0e"}, "on: version 8 and TINY_NPL"},
        {"reaction_times = on\nlight_from = admins\n", 8, {"04 03 01 0d", "04 03 R 0e"},
         "after the connections' request"},
        {"reaction_times = on\ntrack_lights = main\n", 8, {"04 03 R 0e"}, "with the track's lights: the same version"},
    };
    for (const Case& c : cases) {
        ProgramRun program;
        EXPECT_EQ(program.run(c.below), -1) << c.why;
        const std::vector<Bytes>& sent = program.sent();
        ASSERT_GE(sent.size(), 7u) << c.why;
        EXPECT_EQ(sent[0][8], c.insim_version) << c.why;
        // The greeting's six lines, then what follows them.
        std::size_t first = sent.size();
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i][1] == 0x0d) {
                first = i;
                break;
            }
        }
        ASSERT_LE(first + 6, sent.size()) << c.why;
        std::vector<std::string> after;
        for (std::size_t i = first + 6; i < sent.size(); ++i) {
            Bytes p = sent[i];
            std::string h = to_hex(p);
            if (p.size() == 4 && p[2] != 0 && p[3] == 0x0e) h = "04 03 R 0e";
            after.push_back(h);
        }
        EXPECT_EQ(after, c.after_greeting) << c.why;
    }
}

// The example of the light, in both framings and both units: the cars on
// the track are told in answer to TINY_NPL, "!luz" comes at 1 s, and the
// simulator answers each time request 100 ms after it; Ana starts between
// the red reply and the green one, Luis and Mara after green.
TEST(ReactionProgram, TheLightsVerdictFollowsItsEndReply) {
    struct Case {
        bool fours;
        std::uint16_t version;
        std::uint32_t unit;  // the simulator's count per hundredth
        const char* why;
    };
    for (const Case& c : {Case{false, 9, 1, "bytes, hundredths"}, Case{true, 9, 1, "4-byte units, hundredths"},
                          Case{false, 10, 10, "bytes, milliseconds"}, Case{true, 10, 10, "4-byte units, ms"}}) {
        SCOPED_TRACE(c.why);
        ProgramRun program;
        program.send_at(ms(500), {npl(1, 11, "Ana", 2), npl(2, 12, "Luis", 2), npl(3, 13, "Mara", 2)});
        program.send_at(ms(1000), sim_packets::mso("^L!luz", 2, 11, 1));
        // Red's request goes out at 1 s, green's at 13.301 s, the end's at 18.301 s.
        program.reply_at(ms(1100), 1, 1000 * c.unit);
        program.send_at(ms(1500), csc(1, 1, 1500 * c.unit));
        program.reply_at(ms(13401), 2, 2300 * c.unit);
        program.send_at(ms(13700), csc(2, 1, 2331 * c.unit + (c.unit - 1)));  // 2331.9: cut to 0.31
        program.send_at(ms(13800), csc(3, 1, 2352 * c.unit));
        program.send_at(ms(13900), csc(2, 0, 2400 * c.unit));
        program.reply_at(ms(18401), 3, 2800 * c.unit);
        program.end_stream_at(ms(19000));
        EXPECT_EQ(program.run("reaction_times = on\n", c.fours, c.version), -1);
        const std::vector<Bytes> sent = program.sent_in_bytes();
        // IS_ISI, the greeting, TINY_NPL, the light's line, its 27 packets
        // and 3 requests, then the verdict.
        ASSERT_EQ(sent.size(), 1u + 6 + 1 + 1 + 27 + 3 + 3);
        EXPECT_EQ(mst_text(sent[8]), "/msg Ready");
        // The light's line, its 14 buttons, red's request; three lamps and
        // green, green's request; nine deletions, the end's request.
        for (std::size_t i : {23, 28, 38}) {
            EXPECT_EQ(sent[i].size(), 4u) << i;
            EXPECT_EQ(sent[i][1], 0x03) << i;
            EXPECT_EQ(sent[i][3], 0x08) << i;
        }
        EXPECT_EQ(chat_line(sent[39]), "/msg ^1Jump start: ^7Ana ^1(8.00 s early)");
        EXPECT_EQ(chat_line(sent[40]), "/msg ^7Reaction: ^2Luis ^70.31 s");
        EXPECT_EQ(chat_line(sent[41]), "/msg ^7Reaction: ^2Mara ^70.52 s");
    }
}

// A second "!luz" read among the first light's replies: the second light
// runs first, and each light's lines follow its own end reply.
TEST(ReactionProgram, ASecondLightReadBeforeTheFirstOnesLastReply) {
    ProgramRun program;
    program.send_at(ms(500), {npl(1, 11, "Ana", 2), npl(2, 12, "Luis", 2)});
    program.send_at(ms(1000), sim_packets::mso("^L!luz", 2, 11, 1));
    program.reply_at(ms(1100), 1, 1000);
    program.send_at(ms(1500), csc(1, 1, 1500));
    program.send_at(ms(2000), sim_packets::mso("^L!luz", 2, 12, 2));  // typed during the first light
    program.reply_at(ms(13401), 2, 2300);
    program.send_at(ms(13700), csc(2, 1, 2331));
    program.reply_at(ms(18401), 3, 2800);
    // The second light runs from 18.301 s: red at once, green 12.301 s
    // later, its end 5 s after that.
    program.reply_at(ms(18450), 4, 5000);
    program.send_at(ms(20000), csc(2, 1, 5200));
    program.reply_at(ms(30700), 5, 6000);
    program.send_at(ms(30800), csc(1, 1, 6045));
    program.reply_at(ms(35700), 6, 7000);
    program.end_stream_at(ms(40000));
    EXPECT_EQ(program.run("reaction_times = on\n"), -1);
    const std::vector<Bytes>& sent = program.sent();
    std::vector<std::string> lines;
    for (const Bytes& p : sent) {
        const std::string text = p[1] == 0x0d ? mst_text(p) : "";
        if (text.find("Jump start") != std::string::npos || text.find("Reaction") != std::string::npos) {
            lines.push_back(text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"/msg ^1Jump start: ^7Ana ^1(8.00 s early)",
                                               "/msg ^7Reaction: ^2Luis ^70.31 s",
                                               "/msg ^1Jump start: ^7Luis ^1(8.00 s early)",
                                               "/msg ^7Reaction: ^2Ana ^70.45 s"}));
    // Every request of the second light differs from every one of the first.
    std::vector<std::uint8_t> reqis;
    for (const Bytes& p : sent) {
        if (p.size() == 4 && p[3] == 0x08) reqis.push_back(p[2]);
    }
    ASSERT_EQ(reqis.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 3; j < 6; ++j) EXPECT_NE(reqis[i], reqis[j]) << i << " " << j;
    }
}

}  // namespace
