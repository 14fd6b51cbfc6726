# The web port: WebAssembly in a web page, built with emscripten. Its C
# library is POSIX and the page's terminal is one of its devices, so the
# POSIX port's input and output and its console on a terminal serve here
# too; faults, the exit and the back-trace are the page's
# (platform_web.cpp, with the page's side in platform_web.js).
target_sources(conrt PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../posix/console_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../posix/io_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../posix/terminal_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_web.cpp
)

# The page's side of the layer; reads and polls of the terminal wait for
# typing through Asyncify; the exit ends the run; a heap that cannot grow
# gives a null pointer (the 203 stop); the stack is checked at each
# routine's entry; every access of memory is checked, so that one through
# a nil pointer stops as an access violation (unaligned ones only warn, as
# they are harmless there); routine names stay in the module for the report. The
# link's optimizer inlines no routine: the report would no longer name
# it, and the runtime takes return addresses.
target_link_options(conrt INTERFACE
  -sBINARYEN_EXTRA_PASSES=--always-inline-max-function-size=0,--flexible-inline-max-function-size=0,--one-caller-inline-max-function-size=0
  --js-library ${CMAKE_CURRENT_LIST_DIR}/platform_web.js
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/platform_web_pre.js
  -sASYNCIFY
  -sASYNCIFY_IMPORTS=wasi_snapshot_preview1.fd_read,__syscall_poll
  -sEXIT_RUNTIME
  -sALLOW_MEMORY_GROWTH
  -sABORTING_MALLOC=0
  -sSTACK_OVERFLOW_CHECK=2
  -sSAFE_HEAP=2
  -sUSE_OFFSET_CONVERTER
  --profiling-funcs
)
