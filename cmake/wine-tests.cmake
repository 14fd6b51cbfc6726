# The end-to-end tests against the Windows programs of a cross build, run
# under wine. Each program is reached through a small script of the same
# name, so the tests run it exactly as they run a native one.
find_program(WINE64 wine64 HINTS /usr/lib/wine REQUIRED)
find_program(WINESERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine REQUIRED)

# A wine prefix of this build's own: made once before the tests, its server
# kept running through them, and stopped after them. The server and the
# services it starts outlive the set-up, so they get none of its output
# pipes, which the test would otherwise wait on.
set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_programs ${CMAKE_BINARY_DIR}/wine-programs)
set(wine_environment WINEPREFIX=${wine_prefix} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")

foreach(program powser bisect stackloop deeprec queens runmerge depsort exprval stops)
  set(exe ${CONRT_WINDOWS_PROGRAMS}/${program}/${program}.exe)
  if(program STREQUAL "stops")
    set(exe ${CONRT_WINDOWS_PROGRAMS}/tests/stops.exe)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-program.in ${wine_programs}/${program} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
endforeach()

add_test(NAME wine_prefix_start COMMAND ${CMAKE_COMMAND} -E env ${wine_environment}
         sh -c "exec </dev/null >/dev/null 2>&1; '${WINESERVER}' -p; '${WINE64}' wineboot --init")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine_prefix_stop COMMAND ${CMAKE_COMMAND} -E env ${wine_environment}
         sh -c "'${WINESERVER}' -k || true")
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)
