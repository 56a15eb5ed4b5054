#include <iostream>

#include "check_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = run_check(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
