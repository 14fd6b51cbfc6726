# What the POSIX port needs of Linux on AArch64 (posix/machine.hpp).
target_sources(conrt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/machine_linux_aarch64.cpp)
# Its constants, system_facts.hpp, which posix/machine.hpp includes.
target_include_directories(conrt PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The processor gives 0 for a zero divisor: the compiler checks every
# integer division of the runtime and of each program on it, and calls the
# runtime's handler (machine_linux_aarch64.cpp) at a zero divisor. The
# handler is the runtime's own, so no sanitizer library is linked.
target_compile_options(conrt PUBLIC -fsanitize=integer-divide-by-zero -fno-sanitize-recover=integer-divide-by-zero)
# The processor's floating-point exceptions only set flags: each routine of
# the runtime that a program calls tests them when it is entered. Not the
# routines only the runtime calls, which a program's call reaches after its
# entry was tested: those of the headers (the C++ library's and the
# runtime's own), of an unnamed namespace, the lambdas, and the files that
# hold nothing else. Each test costs a call and its return.
set(conrt_internal_sources conrt/src/code_page.cpp conrt/src/demangle.cpp conrt/src/number_value.cpp
    conrt/src/real_text.cpp conrt/src/screen/key_codes.cpp conrt/src/screen/line_editor.cpp conrt/src/posix/
    conrt/src/terminal/ conrt/src/linux_aarch64/)
list(JOIN conrt_internal_sources "," conrt_internal_sources)
target_compile_options(conrt PRIVATE -finstrument-functions
  "$<$<CXX_COMPILER_ID:GNU>:-finstrument-functions-exclude-file-list=/include/c++/,.hpp,${conrt_internal_sources}>"
  "$<$<CXX_COMPILER_ID:GNU>:-finstrument-functions-exclude-function-list={anonymous},lambda>")
# A failed operation is then found at the call of the runtime that follows
# it, whose return address is the place of the stop: no call of the
# runtime, nor of the routines that call it, becomes a jump that would
# leave its caller's frame and line out of the report.
target_compile_options(conrt PUBLIC -fno-optimize-sibling-calls)

# The report's walk of the calls looks up each frame in the frame tables
# (linux_x86_64/sources.cmake says why a static link asks for the search
# table).
target_link_options(conrt INTERFACE -Wl,--eh-frame-hdr)

# A program is linked statically, so that it starts without the dynamic
# loader's work, and under qemu without the target's libraries.
if(NOT CONRT_SANITIZE)
  set(conrt_program_link_options -static)
endif()
