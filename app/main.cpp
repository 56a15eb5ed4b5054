#include <fstream>

#include "cinsim.h"
#include "program.h"

// The one link object: it exists before main runs and outlives it.
CInSim insim;

int main() {
    std::ifstream myfile(SETTINGS_FILE_NAME, std::ios::in | std::ios::binary);
    return run_program(insim, myfile);
}
