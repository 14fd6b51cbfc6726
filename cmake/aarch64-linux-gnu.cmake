# Cross build for Linux on AArch64 with Debian's g++-aarch64-linux-gnu. The
# programs and the unit tests run under qemu-user (qemu-aarch64), with the
# target's C library from its Debian folder for a program that is not
# linked statically.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# The target's libraries and headers are the compiler's own, which it finds
# by itself; GCC's back-trace library lies in the compiler's folder, which
# the package's configuration names outside the target's folder, so the
# searches look in both.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
