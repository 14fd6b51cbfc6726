# conrt_program(NAME SOURCES... [PARTS SOURCES...] [FOR_TESTS])
#
# Each program is one executable: its sources, the runtime and the
# program's start-up, which brings the port's link options of a program.
# Each also has a test copy, NAME_failing_heap, whose heap a test can make
# refuse any one request and whose start-up says that it has begun.
# PARTS are the program's own procedures, in the library NAME_parts, which
# the unit tests link too; its folder holds their header.
# The program is recorded in the global property CONRT_PROGRAMS, a program
# only the tests run (FOR_TESTS) in CONRT_TEST_PROGRAMS: the tests, their
# runs under wine and the web build take the programs from there.
function(conrt_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "FOR_TESTS" "" "PARTS")
  add_executable(${name} ${program_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE conrt_start_up conrt)
  if(program_PARTS)
    add_library(${name}_parts STATIC ${program_PARTS})
    target_link_libraries(${name}_parts PUBLIC conrt)
    target_include_directories(${name}_parts PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${name}_parts)
  endif()
  # The failing heap is linked ahead of conrt, so that it stands in for the
  # library's own.
  add_executable(${name}_failing_heap $<TARGET_OBJECTS:conrt_failing_heap> ${program_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_failing_heap PRIVATE conrt_marked_start_up conrt)
  if(program_PARTS)
    target_link_libraries(${name}_failing_heap PRIVATE ${name}_parts)
  endif()
  if(program_FOR_TESTS)
    set_property(GLOBAL APPEND PROPERTY CONRT_TEST_PROGRAMS ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY CONRT_PROGRAMS ${name})
  endif()
endfunction()
