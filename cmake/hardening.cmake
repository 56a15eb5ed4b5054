# Hardening of the Linux programs: stack protector, fortified libc calls,
# position-independent executables and a read-only relocation table bound at
# start, as Debian builds its own packages. Every target takes the same flags,
# so what CI tests is what ships.
# Windows keeps its own defaults (ASLR, DEP, high-entropy addresses), which
# the MinGW-w64 linker sets on its own.
option(VISTRELLE_HARDEN "Build with stack protector, _FORTIFY_SOURCE, PIE and full RELRO (GCC and Clang, not Windows)" ON)

if(VISTRELLE_HARDEN AND NOT WIN32 AND NOT MSVC)
  # -pie at link time, not only -fPIE at compile time.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  # Probed stack growth and indirect-branch landing marks; not every target
  # has them (-fcf-protection is x86 only).
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fstack-clash-protection VISTRELLE_HAS_STACK_CLASH_PROTECTION)
  if(VISTRELLE_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection VISTRELLE_HAS_CF_PROTECTION)
  if(VISTRELLE_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  # glibc fortifies only optimised code and warns at -O0, which -Werror turns
  # into a failure. Sanitizers bring their own checks of the same calls, and
  # the fortified wrappers would hide those calls from them. Some compilers
  # define the macro already; -U first avoids a "redefined" warning.
  set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
  if(NOT VISTRELLE_SANITIZE AND NOT VISTRELLE_FUZZ)
    add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()

  if(NOT APPLE)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
  endif()
endif()
