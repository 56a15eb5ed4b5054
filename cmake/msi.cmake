# The .msi of the Windows build: `cmake --build --preset windows-mingw
# --target msi` writes vistrelle-VERSION-win64.msi into the build folder,
# beside the .zip. It is made on Linux by Debian's msitools: wixl builds it
# from packaging/windows/vistrelle.wxs, msibuild then sets in its tables what
# wixl cannot say (.ci/install-missing msitools wixl installs both).
#
# The files it installs are gathered first into msi-files/, as wixl takes only
# paths relative to the folder it runs in: the three programs, stripped; the
# licence as LICENSE.txt; the Windows operator's guide as vistrelle-guide.html
# (VISTRELLE_WINDOWS_GUIDE, by default packaging/windows/guide.html, else a
# page made of docs/windows.md); the example settings as orvandel.tovek.example
# (VISTRELLE_WINDOWS_EXAMPLE, by default examples/orvandel.tovek).

find_program(VISTRELLE_WIXL wixl)
find_program(VISTRELLE_MSIBUILD msibuild)

set(vistrelle_msi ${CMAKE_BINARY_DIR}/vistrelle-${VISTRELLE_WINDOWS_VERSION}-win64.msi)
set(vistrelle_msi_files ${CMAKE_BINARY_DIR}/msi-files)
set(vistrelle_wxs ${PROJECT_SOURCE_DIR}/packaging/windows/vistrelle.wxs)

if(NOT VISTRELLE_WINDOWS_EXAMPLE)
  set(VISTRELLE_WINDOWS_EXAMPLE ${PROJECT_SOURCE_DIR}/examples/orvandel.tovek)
endif()
if(NOT VISTRELLE_WINDOWS_GUIDE)
  if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/windows/guide.html)
    set(VISTRELLE_WINDOWS_GUIDE ${PROJECT_SOURCE_DIR}/packaging/windows/guide.html)
  else()
    # Until the guide has its own page: docs/windows.md as preformatted text.
    set(VISTRELLE_WINDOWS_GUIDE ${CMAKE_BINARY_DIR}/windows-guide-from-md.html)
    add_custom_command(OUTPUT ${VISTRELLE_WINDOWS_GUIDE}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/docs/windows.md -DOUT=${VISTRELLE_WINDOWS_GUIDE}
              -P ${PROJECT_SOURCE_DIR}/cmake/text_page.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/windows.md ${PROJECT_SOURCE_DIR}/cmake/text_page.cmake VERBATIM)
  endif()
endif()

if(NOT VISTRELLE_WIXL OR NOT VISTRELLE_MSIBUILD)
  # Fails when asked for, not at configure time: the .zip needs neither.
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E echo "the .msi needs wixl and msibuild: .ci/install-missing msitools wixl, then configure again"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(vistrelle_msi_programs $<TARGET_FILE:vistrelle> $<TARGET_FILE:vistrelle-check> $<TARGET_FILE:vistrelle-service>)
add_custom_command(OUTPUT ${vistrelle_msi}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${vistrelle_msi_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vistrelle_msi_files}
  COMMAND ${CMAKE_COMMAND} -E copy ${vistrelle_msi_programs} ${vistrelle_msi_files}
  COMMAND ${CMAKE_STRIP} ${vistrelle_msi_files}/vistrelle.exe ${vistrelle_msi_files}/vistrelle-check.exe
          ${vistrelle_msi_files}/vistrelle-service.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${vistrelle_msi_files}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${VISTRELLE_WINDOWS_GUIDE} ${vistrelle_msi_files}/vistrelle-guide.html
  COMMAND ${CMAKE_COMMAND} -E copy ${VISTRELLE_WINDOWS_EXAMPLE} ${vistrelle_msi_files}/orvandel.tovek.example
  COMMAND ${CMAKE_COMMAND} -E rm -f ${vistrelle_msi}
  COMMAND ${CMAKE_COMMAND} -E chdir ${vistrelle_msi_files} ${VISTRELLE_WIXL} --arch x64 -D Version=${VISTRELLE_WINDOWS_VERSION} -o ${vistrelle_msi} ${vistrelle_wxs}
  # wixl puts the removal of an older version after the new files are in:
  # the older one's removal then deletes files of the newer. Right after
  # InstallValidate it runs first, as a whole: its servers stop, its files go,
  # then the new files come and the servers start on them.
  COMMAND ${VISTRELLE_MSIBUILD} ${vistrelle_msi} -q
          "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'"
  # Before that removal, this package's own wrapper, from its Binary table
  # (type 2: a program of the Binary table, its status checked; immediate,
  # as the removal that follows is), stops the servers and records the
  # upgrade in HKLM. An older wrapper may know nothing of that record, or
  # the installed one be of a version that never stops for an upgrade.
  COMMAND ${VISTRELLE_MSIBUILD} ${vistrelle_msi} -q
          "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('StopServersForUpgrade', 2, 'UpgradeWrapper', 'stop-all --installer')"
  COMMAND ${VISTRELLE_MSIBUILD} ${vistrelle_msi} -q
          "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('StopServersForUpgrade', 'WIX_UPGRADE_DETECTED AND NOT REMOVE=\"ALL\"', 1399)"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS vistrelle vistrelle-check vistrelle-service ${vistrelle_wxs} ${VISTRELLE_WINDOWS_GUIDE}
          ${VISTRELLE_WINDOWS_EXAMPLE} ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Building the .msi: vistrelle-${VISTRELLE_WINDOWS_VERSION}-win64.msi"
  VERBATIM)
add_custom_target(msi DEPENDS ${vistrelle_msi})
