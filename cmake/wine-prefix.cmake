# A wine prefix of a build's own, for the tests that run Windows programs
# under wine: made once before the tests, its server kept running through
# them, and stopped after them. The server and the services it starts
# outlive the set-up, so they get none of its output pipes, which the test
# would otherwise wait on. The server stays only if the prefix's folder is
# there when it starts: without it, it exits at once and wineboot starts
# one that ends with its last client, so that every test would start wine
# anew. Tests that run under wine require the fixture
# `wine` and run with wine_environment.
find_program(WINE64 wine64 HINTS /usr/lib/wine REQUIRED)
find_program(WINESERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine REQUIRED)

set(wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
set(wine_environment WINEPREFIX=${wine_prefix} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME wine_prefix_start COMMAND ${CMAKE_COMMAND} -E env ${wine_environment}
         sh -c "exec </dev/null >/dev/null 2>&1; mkdir -p '${wine_prefix}' && '${WINESERVER}' -p && '${WINE64}' wineboot --init")
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine_prefix_stop COMMAND ${CMAKE_COMMAND} -E env ${wine_environment}
         sh -c "'${WINESERVER}' -k || true")
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine)
