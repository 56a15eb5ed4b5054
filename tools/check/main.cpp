#include <iostream>

#include "check_command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// Passes the arguments after the program name to run_check and returns its status once standard
// output has been flushed.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    if (writes_file_to_standard_output(args)) _setmode(_fileno(stdout), _O_BINARY);
#endif
    const int status = run_check(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
