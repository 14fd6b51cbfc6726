# Toolchain for the web build: Debian's emscripten package, with what its
# version needs on this system.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Its optimizer of the generated JavaScript needs Debian's Node.js modules.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Its C++ library predates std::bit_cast; the compiler has the built-in.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/emscripten-bit-cast.hpp")
