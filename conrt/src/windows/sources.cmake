# The Windows port, built with mingw-w64 for x86-64.
target_sources(conrt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_places_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_windows.cpp
)

target_compile_options(conrt PUBLIC
  # Arithmetic in SSE2's double registers, never in x87's extended ones.
  -msse2 -mfpmath=sse
  # Nothing reads errno after a math function. Without it the compiler uses
  # the processor's own square root, whose invalid operation traps like
  # every other; the Windows C library's sqrt returns a quiet not-a-number
  # instead.
  -fno-math-errno
)

# GCC's back-trace library, built from Debian's GCC sources for mingw-w64.
# No folder of the toolchain holds the archive built here, so the package
# carries it beside the runtime's own.
include(${PROJECT_SOURCE_DIR}/cmake/conrt-backtrace-windows.cmake)
if(TARGET conrt::backtrace)
  target_link_libraries(conrt PRIVATE $<BUILD_INTERFACE:conrt::backtrace>
                        INTERFACE $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}/libconrt_backtrace.a>)
  install(FILES ${CONRT_BACKTRACE_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME libconrt_backtrace.a)
endif()

# A program is linked statically, so that it needs nothing but Windows
# itself.
set(conrt_program_link_options -static)
