// The program's spine in a process of its own, on a clock in memory: the
// simulator answers the identification, a player types "!luz" a second in,
// and the link ends once the light is over. Prints the light's pauses, so
// that a test can start it twice and compare the delays two fresh runs draw
// from the generator the program's entry hands in, std::rand: nothing may
// seed it, so both runs draw the same. A run under test_start_light's
// UnseededGenerator, seconds long in memory where the real light takes 19 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cinsim.h"
#include "fake_clock.h"
#include "fake_transport.h"
#include "link_core.h"
#include "program.h"

namespace {

// The link's clock, whose pauses (the light's, and only its) are kept.
class KeepingPauses final : public Clock {
public:
    explicit KeepingPauses(FakeClock& clock) : clock_(clock) {}
    std::chrono::milliseconds now() override { return clock_.now(); }
    void pause(std::chrono::milliseconds duration) override {
        pauses.push_back(duration.count());
        clock_.pause(duration);
    }
    std::vector<long long> pauses;

private:
    FakeClock& clock_;
};

}  // namespace

int main() {
    FakeClock clock;
    FakeTransport transport(clock);
    KeepingPauses light_clock(clock);
    LinkCore core(LINK_LIMITS);
    CInSim insim(LINK_LIMITS, light_clock, core, transport);

    // IS_VER "0.7F", InSim 9; an IS_MSO "^3!luz", TextStart 2; the end.
    transport.deliver_at(std::chrono::milliseconds(0), "14 02 01 00 30 2E 37 46 00 00 00 00 00 00 00 00 00 00 09 00");
    transport.deliver_at(std::chrono::seconds(1), "10 0B 00 00 00 00 00 02 5E 33 21 6C 75 7A 00 00");
    clock.at(std::chrono::seconds(25), [&transport] { transport.end_stream(); });

    // Host on line 2, port on line 5 of the 36.
    std::string lines = "\n127.0.0.1\n\n\n29999\n";
    for (int line = 6; line <= 36; ++line) lines += "\n";
    std::istringstream settings(lines);

    // As the program's entry does.
    const int status = run_program(insim, settings, light_clock, std::rand);

    std::printf("light pauses:");
    for (const long long ms : light_clock.pauses) std::printf(" %lld", ms);
    std::printf("\nstatus: %d\n", status);
    return 0;
}
