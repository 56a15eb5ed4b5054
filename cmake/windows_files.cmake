# The files both Windows packages (the .zip, the .msi) ship besides the
# programs, written into ${CMAKE_BINARY_DIR}/windows/ under their shipped
# names:
#   VISTRELLE_WINDOWS_EXAMPLE  orvandel.tovek.example, examples/orvandel.tovek
#                              with its manual page reference pointing to the
#                              guide (cmake/windows_example.cmake)
#   VISTRELLE_WINDOWS_GUIDE    vistrelle-guide.html, packaging/windows/guide.html
#   VISTRELLE_WINDOWS_LICENSE  LICENSE.txt
# Included from the top folder, before any subdirectory, so that every
# package's rules see these variables and the files exist from the
# configuration on; a change to a source configures again, which writes them
# anew, at the start of the next build.
if(NOT WIN32)
  return()
endif()

set(VISTRELLE_WINDOWS_EXAMPLE ${CMAKE_BINARY_DIR}/windows/orvandel.tovek.example)
set(VISTRELLE_WINDOWS_GUIDE ${CMAKE_BINARY_DIR}/windows/vistrelle-guide.html)
set(VISTRELLE_WINDOWS_LICENSE ${CMAKE_BINARY_DIR}/windows/LICENSE.txt)

set(SOURCE ${PROJECT_SOURCE_DIR}/examples/orvandel.tovek)
set(OUTPUT ${VISTRELLE_WINDOWS_EXAMPLE})
include(${CMAKE_CURRENT_LIST_DIR}/windows_example.cmake)
unset(SOURCE)
unset(OUTPUT)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/examples/orvandel.tovek ${CMAKE_CURRENT_LIST_DIR}/windows_example.cmake)

configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/guide.html ${VISTRELLE_WINDOWS_GUIDE} COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${VISTRELLE_WINDOWS_LICENSE} COPYONLY)
