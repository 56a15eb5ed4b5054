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

// The socket the link connects, the link's rules and the one link object
// that runs them: all exist before main runs and outlive it, and the link
// keeps the shipped limits on the machine's monotonic clock. The link is
// ended first and releases the socket.
SocketTransport transport;
LinkCore core(LINK_LIMITS);
CInSim insim(LINK_LIMITS, monotonic_clock(), core, transport);

int main(int argc, char** argv) {
    // --version and --help answer before anything is read or connected.
    if (const auto status = answer_command_line(argc, argv, std::cout, std::cerr)) return *status;
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    // std::rand, never seeded: every run draws the same light delays.
    return run_program(insim, myfile, monotonic_clock(), std::rand);
}
