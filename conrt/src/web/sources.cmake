# The web port: WebAssembly in a web page, built with emscripten. Its C
# library is POSIX and the page's terminal is one of its devices, so the
# POSIX port's input and output and its console on a terminal serve here
# too; faults, the exit and the back-trace are the page's
# (platform_web.cpp, with the page's side in platform_web.js).
target_sources(conrt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../terminal/console_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../posix/io_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../terminal/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_web.cpp
)

# How a program is linked for the page, one option a line.
target_link_options(conrt INTERFACE
  # The link's optimizer inlines no routine: the report would no longer
  # name it, and the runtime takes return addresses.
  -sBINARYEN_EXTRA_PASSES=--always-inline-max-function-size=0,--flexible-inline-max-function-size=0,--one-caller-inline-max-function-size=0
  # The page's side of the layer.
  --js-library ${CMAKE_CURRENT_LIST_DIR}/platform_web.js
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/platform_web_pre.js
  # Reads and polls of the terminal wait for typing.
  -sASYNCIFY
  -sASYNCIFY_IMPORTS=wasi_snapshot_preview1.fd_read,__syscall_poll
  # A write and a stop never wait for typing, so Asyncify leaves them, and
  # the routines that call them, as they are: every frame it changes is
  # larger, and the browser's own call stack, which ends a deep recursion
  # first, holds fewer of them.
  "-sASYNCIFY_REMOVE=conrt::write_*,conrt::run_error*,conrt::stop_at_failure*"
  # The exit ends the run.
  -sEXIT_RUNTIME
  # A heap that cannot grow gives a null pointer (the 203 stop).
  -sALLOW_MEMORY_GROWTH
  -sABORTING_MALLOC=0
  # The stack is checked at each routine's entry.
  -sSTACK_OVERFLOW_CHECK=2
  # 8 MiB, as large as a Linux program's stack, which is larger than the
  # Windows programs' fixed 2 MiB.
  -sTOTAL_STACK=8388608
  # Every access of memory is checked, so that one through a nil pointer
  # stops as an access violation; unaligned ones only warn, as they are
  # harmless there.
  -sSAFE_HEAP=2
  # Routine names stay in the module for the report.
  -sUSE_OFFSET_CONVERTER
  --profiling-funcs
)
