/*
 * Turns the build's VISTRELLE_VERSION into a string and a version line; without that definition
 * compiling stops.
 */
#include "version.h"

#ifndef VISTRELLE_VERSION
#error "VISTRELLE_VERSION comes from CMake (target_compile_definitions of vistrelle_app)"
#endif

const char* project_version() { return VISTRELLE_VERSION; }

void print_version_line(std::ostream& out, const char* program) {
    out << program << ' ' << project_version() << '\n';
}
