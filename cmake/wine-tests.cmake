# The end-to-end tests against the Windows programs of a cross build, run
# under wine. Each program is reached through a small script of the same
# name, so the tests run it exactly as they run a native one.
include(${CMAKE_CURRENT_LIST_DIR}/wine-prefix.cmake)
set(wine_programs ${CMAKE_BINARY_DIR}/wine-programs)

# The cross build makes each program in the folder this build makes it in.
foreach(program ${programs} ${test_programs})
  get_target_property(folder ${program} BINARY_DIR)
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${folder})
  foreach(copy ${program} ${program}_failing_heap)
    set(exe ${CONRT_WINDOWS_PROGRAMS}/${folder}/${copy}.exe)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-program.in ${wine_programs}/${copy} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  endforeach()
endforeach()
