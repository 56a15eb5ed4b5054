# vistrelle_version_resource(TARGET DESCRIPTION): on Windows, gives the
# program TARGET a version resource (product "Vistrelle", DESCRIPTION, the
# version of the Windows programs, the copyright line of LICENSE), which
# Explorer shows under Properties -> Details. Elsewhere it does nothing.

# The version the Windows programs and the .msi carry: the project's, or
# another for a test of an upgrade (tools/wine/run-msi-test). Also set, the
# same way, in tools/winservice/CMakeLists.txt; set here first so that every
# program's resource has it.
set(VISTRELLE_WINDOWS_VERSION "${PROJECT_VERSION}" CACHE STRING
    "The version of the Windows service wrapper and the .msi (major.minor.patch)")
# The version every program says (--version, the banner's build, the log),
# the same as its resource, the .msi and the .zip on Windows.
if(WIN32)
  set(VISTRELLE_PROGRAM_VERSION "${VISTRELLE_WINDOWS_VERSION}")
else()
  set(VISTRELLE_PROGRAM_VERSION "${PROJECT_VERSION}")
endif()

if(WIN32)
  enable_language(RC)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VISTRELLE_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT VISTRELLE_RC_COPYRIGHT MATCHES "^Copyright \\(c\\) [0-9]+ (.+)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER' for the version resources")
  endif()
  set(VISTRELLE_RC_HOLDER "${CMAKE_MATCH_1}")
  # FILEVERSION wants four numbers: major, minor, patch, 0.
  if(NOT VISTRELLE_WINDOWS_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "VISTRELLE_WINDOWS_VERSION is '${VISTRELLE_WINDOWS_VERSION}', not major.minor.patch")
  endif()
  set(VISTRELLE_RC_NUMBERS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
  set(VISTRELLE_RC_VERSION "${VISTRELLE_WINDOWS_VERSION}")
endif()

function(vistrelle_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(VISTRELLE_RC_NAME ${target} OUTPUT_NAME)
  if(NOT VISTRELLE_RC_NAME)
    set(VISTRELLE_RC_NAME ${target})
  endif()
  set(VISTRELLE_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
