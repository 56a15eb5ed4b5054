#include <cstdlib>
#include <fstream>
#include <iostream>

#include "cinsim.h"
#include "clock.h"
#include "command_line.h"
#include "program.h"
#include "settings_file.h"
#include "socket_transport.h"

// The socket the link connects, and the one link object: both exist before
// main runs and outlive it, and the link keeps the shipped limits on the
// machine's monotonic clock. The link is ended first and releases the socket.
SocketTransport transport;
CInSim insim(LINK_LIMITS, monotonic_clock(), transport);

int main(int argc, char** argv) {
    // --version and --help answer before anything is read or connected.
    if (const auto status = answer_command_line(argc, argv, std::cout, std::cerr)) return *status;
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    // std::rand, never seeded: every run draws the same light delays.
    return run_program(insim, myfile, monotonic_clock(), std::rand);
}
