# What the POSIX port needs of Linux on x86-64 (posix/machine.hpp).
target_sources(conrt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/machine_linux_x86_64.cpp)

# Arithmetic in SSE2's double registers, never in x87's extended ones.
target_compile_options(conrt PUBLIC -msse2 -mfpmath=sse)
