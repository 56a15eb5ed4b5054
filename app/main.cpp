#include <fstream>
#include <iostream>

#include "cinsim.h"
#include "program.h"
#include "settings_file.h"

// The one link object: it exists before main runs and outlives it.
CInSim insim;

int main() {
    std::ifstream myfile;  // the settings file, open until the program ends
    open_settings_file(myfile, std::cerr);
    return run_program(insim, myfile);
}
