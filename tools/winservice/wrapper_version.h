// The version of the Windows programs, as the build names it
// (VISTRELLE_WINDOWS_VERSION in tools/winservice/CMakeLists.txt): the log
// names it at every start of the add-on, so an upgrade shows.
#pragma once

#ifndef VISTRELLE_WINDOWS_VERSION
#error "the build defines VISTRELLE_WINDOWS_VERSION"
#endif
constexpr const char* WINDOWS_VERSION = VISTRELLE_WINDOWS_VERSION;
