# The POSIX port: input and output and files (io_posix.cpp), faults, the
# memory set aside for the report, the exit and the back-trace
# (platform_posix.cpp), and the console on a terminal (terminal/). What
# POSIX leaves to the system and the processor (machine.hpp), and the
# options a program links with there, are in a folder for each pair.
target_sources(conrt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/io_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../terminal/console_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../terminal/terminal_keys.cpp
)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  include(${CMAKE_CURRENT_LIST_DIR}/../linux_x86_64/sources.cmake)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  include(${CMAKE_CURRENT_LIST_DIR}/../linux_aarch64/sources.cmake)
else()
  message(FATAL_ERROR "conrt has no port for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}: "
                      "posix/machine.hpp says what one needs")
endif()

# GCC's back-trace library, from the compiler's own folder; the installed
# package finds it there again, with the compiler of the program it builds.
include(${PROJECT_SOURCE_DIR}/cmake/conrt-backtrace.cmake)
if(TARGET conrt::backtrace)
  target_link_libraries(conrt PRIVATE conrt::backtrace)
  set(CONRT_HAS_BACKTRACE ON)
endif()
