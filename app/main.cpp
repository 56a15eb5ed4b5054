#include <fstream>
#include <iostream>

#include "cinsim.h"
#include "command_line.h"
#include "program.h"
#include "settings_file.h"

// The one link object: it exists before main runs and outlives it, and
// keeps the shipped limits on the machine's monotonic clock.
CInSim insim(LINK_LIMITS, monotonic_link_clock());

int main(int argc, char** argv) {
    // --version and --help answer before anything is read or connected.
    if (const auto status = answer_command_line(argc, argv, std::cout, std::cerr)) return *status;
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    return run_program(insim, myfile);
}
