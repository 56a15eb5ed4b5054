#include <fstream>
#include <iostream>

#include "cinsim.h"
#include "program.h"
#include "settings_file.h"

// The one link object: it exists before main runs and outlives it, and
// keeps the shipped limits on the machine's monotonic clock.
CInSim insim(LINK_LIMITS, monotonic_link_clock());

int main() {
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    return run_program(insim, myfile);
}
