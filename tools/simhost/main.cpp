// simhost: the simulator's side of the InSim link, for trying the add-on
// without the game.
#include <iostream>
#include <unistd.h>

#include "host_loop.h"
#include "options.h"

int main(int argc, char** argv) {
    const ParsedOptions options = parse_options(std::vector<std::string>(argv + 1, argv + argc), ::isatty(STDOUT_FILENO) != 0);
    if (options.help) {
        std::cout << USAGE;
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "simhost: " << options.error << "\n" << USAGE;
        return 2;
    }
    return run_host(options.config);
}
