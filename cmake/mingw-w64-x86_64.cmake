# Cross-compiles the Windows program on Linux with MinGW-w64 (64-bit).
#
# The posix thread model compiler is the one whose standard library has
# std::mutex; the default (win32 model) one lacks it. Linking statically puts
# libstdc++, libgcc and winpthread inside the .exe, so it runs with no DLL
# beside it: a .exe that misses one of them exits without a word.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VISTRELLE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VISTRELLE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VISTRELLE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VISTRELLE_MINGW_PREFIX}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Headers and libraries come from the cross environment only; the build
# machine's own programs are still found for running during the build.
set(CMAKE_FIND_ROOT_PATH /usr/${VISTRELLE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
