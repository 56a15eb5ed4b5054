// The project's version, for the programs' --version lines. CMake passes it
// from project() as the compile definition VISTRELLE_VERSION, so the
// programs, the packages and the manual pages never disagree.
#pragma once

#include <ostream>

// The version alone, e.g. "1.2.0".
const char* project_version();

// Writes `program`, a space, the version and a line end to `out`:
// "vistrelle 1.2.0". Callers name themselves, so the add-on and the checker
// share the line's form.
void print_version_line(std::ostream& out, const char* program);
