# vistrelle_version_resource(TARGET DESCRIPTION): on Windows, gives the
# program TARGET a version resource (product "Vistrelle", DESCRIPTION, the
# project's version, the copyright line of LICENSE), which Explorer shows
# under Properties -> Details. Elsewhere it does nothing.
if(WIN32)
  enable_language(RC)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VISTRELLE_RC_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT VISTRELLE_RC_COPYRIGHT MATCHES "^Copyright \\(c\\) [0-9]+ (.+)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER' for the version resources")
  endif()
  set(VISTRELLE_RC_HOLDER "${CMAKE_MATCH_1}")
  # FILEVERSION wants four numbers: major, minor, patch, 0.
  set(VISTRELLE_RC_NUMBERS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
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
