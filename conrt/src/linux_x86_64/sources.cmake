# What the POSIX port needs of Linux on x86-64 (posix/machine.hpp).
target_sources(conrt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/machine_linux_x86_64.cpp)
# Its constants, system_facts.hpp, which posix/machine.hpp includes.
target_include_directories(conrt PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# Arithmetic in SSE2's double registers, never in x87's extended ones.
target_compile_options(conrt PUBLIC -msse2 -mfpmath=sse)

# The report's walk of the calls looks up each frame in the frame tables.
# A static link by GCC gets no search table of them unless asked for
# one; the unwinder then knows only the tables that the start files
# register, after the runtime's start-up, so a stop in the start-up found
# no frame and aborted. With the table, those look-ups need nothing; once
# the tables are registered, the first look-up sorts them on the heap, or
# searches them in turn when the heap has no room.
target_link_options(conrt INTERFACE -Wl,--eh-frame-hdr)

# A program is linked statically, so that it starts without the dynamic
# loader's work; the sanitizers' run-time cannot be linked statically.
if(NOT CONRT_SANITIZE)
  set(conrt_program_link_options -static)
endif()
