# Cross build for Windows x86-64 with Debian's mingw-w64 (the POSIX-threads
# flavour of its compilers). The programs come out as console .exe files.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Nothing reads errno after a math function. Without it the compiler uses
# the processor's own square root, whose invalid operation traps like every
# other; the library's sqrt returns a quiet not-a-number instead.
set(CMAKE_C_FLAGS_INIT -fno-math-errno)
set(CMAKE_CXX_FLAGS_INIT -fno-math-errno)
