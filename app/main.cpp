#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "cinsim.h"
#include "clock.h"
#include "command_line.h"
#include "link_core.h"
#include "program.h"
#include "settings_file.h"
#include "socket_transport.h"

// The shipped limits. The tests build this file once more with a silence
// limit of a few seconds (VISTRELLE_TEST_SILENCE_MS, tests/CMakeLists.txt),
// so that the real program can wait one out within a test; the program that
// ships is built without it and has no way to change its limits.
#ifdef VISTRELLE_TEST_SILENCE_MS
constexpr LinkLimits MAIN_LIMITS{std::chrono::milliseconds(VISTRELLE_TEST_SILENCE_MS), LINK_LIMITS.connect,
                                 LINK_LIMITS.single_wait};
#else
constexpr LinkLimits MAIN_LIMITS = LINK_LIMITS;
#endif

// The socket the link connects, the link's rules and the one link object
// that runs them: all exist before main runs and outlive it, and the link
// keeps its limits on the machine's monotonic clock. The link is ended
// first and releases the socket.
SocketTransport transport;
LinkCore core(MAIN_LIMITS);
CInSim insim(MAIN_LIMITS, monotonic_clock(), core, transport);

int main(int argc, char** argv) {
    // --version and --help answer before anything is read or connected.
    if (const auto status = answer_command_line(argc, argv, std::cout, std::cerr)) return *status;
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    // std::rand, never seeded: every run draws the same light delays.
    return run_program(insim, myfile, monotonic_clock(), std::rand);
}
