# Writes the Windows copy of the example settings file: the same bytes as
# examples/orvandel.tovek, except that its note on track_lights points to the
# operator's guide shipped beside it, since Windows has no manual pages.
#
# SOURCE and OUTPUT are set by the includer (cmake/windows_files.cmake), or
# on the command line:
# cmake -DSOURCE=examples/orvandel.tovek -DOUTPUT=.../orvandel.tovek.example -P cmake/windows_example.cmake
set(manual_page "see orvandel.tovek(5)")
set(guide "see vistrelle-guide.html")

file(READ "${SOURCE}" text)
string(FIND "${text}" "${manual_page}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} no longer says '${manual_page}': update cmake/windows_example.cmake")
endif()
string(REPLACE "${manual_page}" "${guide}" text "${text}")
string(FIND "${text}" "(5)" left)
if(NOT left EQUAL -1)
  message(FATAL_ERROR "${SOURCE} names another manual page; the Windows copy must not")
endif()
file(WRITE "${OUTPUT}" "${text}")
