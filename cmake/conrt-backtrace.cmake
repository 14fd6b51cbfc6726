# GCC's own back-trace library, which reads the debug information for the
# run-time error report. Its header and archive live in GCC's own folder,
# which GCC searches by itself; clang, which builds on GCC's installation,
# names the folder when asked for the files. Used by the runtime's build
# and, with the compiler of the program being built, by the installed
# package, so that the archive is found where that machine has it.
# Sets CONRT_BACKTRACE_INCLUDE_DIR and CONRT_BACKTRACE_LIBRARY and, when
# both are found, the target conrt::backtrace.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include/backtrace.h
                OUTPUT_VARIABLE backtrace_header OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                OUTPUT_VARIABLE backtrace_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(backtrace_header_dir "${backtrace_header}" DIRECTORY)
get_filename_component(backtrace_archive_dir "${backtrace_archive}" DIRECTORY)
find_path(CONRT_BACKTRACE_INCLUDE_DIR backtrace.h HINTS ${backtrace_header_dir})
find_library(CONRT_BACKTRACE_LIBRARY backtrace HINTS ${backtrace_archive_dir})
if(CONRT_BACKTRACE_INCLUDE_DIR AND CONRT_BACKTRACE_LIBRARY AND NOT TARGET conrt::backtrace)
  add_library(conrt::backtrace INTERFACE IMPORTED GLOBAL)
  set_target_properties(conrt::backtrace PROPERTIES INTERFACE_LINK_LIBRARIES ${CONRT_BACKTRACE_LIBRARY})
endif()
