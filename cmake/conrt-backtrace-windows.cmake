# GCC's own back-trace library for the Windows programs. mingw-w64 ships
# none, so the build makes one from the GCC sources Debian packages
# (gcc-12-source): the library's folder and the few files of the source
# tree its configure script uses, configured for the cross compiler. It
# reads a PE file's symbol table and DWARF debug information as it reads an
# ELF file's, so the Windows report has the lines and inlined routines the
# Linux one has.
# Sets CONRT_BACKTRACE_INCLUDE_DIR and CONRT_BACKTRACE_LIBRARY and, when the
# sources are found, the target conrt::backtrace.
include(ExternalProject)

file(GLOB gcc_source_archives /usr/src/gcc-*/gcc-*.tar.xz)
list(SORT gcc_source_archives COMPARE NATURAL)
list(POP_BACK gcc_source_archives newest_gcc_sources)
set(CONRT_GCC_SOURCES "${newest_gcc_sources}" CACHE FILEPATH "The archive of GCC's sources whose libbacktrace the Windows build uses")

if(EXISTS "${CONRT_GCC_SOURCES}" AND NOT TARGET conrt::backtrace)
  set(source_dir ${CMAKE_BINARY_DIR}/libbacktrace/source)
  set(build_dir ${CMAKE_BINARY_DIR}/libbacktrace/build)
  set(CONRT_BACKTRACE_INCLUDE_DIR ${source_dir}/libbacktrace)
  set(CONRT_BACKTRACE_LIBRARY ${build_dir}/.libs/libbacktrace.a)
  ExternalProject_Add(libbacktrace
    PREFIX ${CMAKE_BINARY_DIR}/libbacktrace
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${build_dir}
    DOWNLOAD_COMMAND tar xf ${CONRT_GCC_SOURCES} -C ${source_dir} --strip-components=1
                     --wildcards --no-wildcards-match-slash
                     gcc-*/libbacktrace gcc-*/include gcc-*/config.guess gcc-*/config.sub gcc-*/install-sh
                     gcc-*/ltmain.sh gcc-*/missing
    CONFIGURE_COMMAND ${source_dir}/libbacktrace/configure --host=x86_64-w64-mingw32 CC=${CMAKE_C_COMPILER}
                      --quiet
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${CONRT_BACKTRACE_LIBRARY}
  )
  add_library(conrt::backtrace STATIC IMPORTED GLOBAL)
  # The header falls back on a header of the library's build unless told
  # that the C library has <stdint.h>, as mingw-w64's has.
  set_target_properties(conrt::backtrace PROPERTIES IMPORTED_LOCATION ${CONRT_BACKTRACE_LIBRARY}
                                                    INTERFACE_COMPILE_DEFINITIONS HAVE_STDINT_H)
  add_dependencies(conrt::backtrace libbacktrace)
endif()
