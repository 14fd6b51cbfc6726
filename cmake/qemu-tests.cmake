# The end-to-end tests against the Linux programs of a cross build for
# AArch64, run under qemu-user. Each program is reached through a small
# script of the same name, so the tests run it exactly as they run a
# native one.
find_program(QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(qemu_programs ${CMAKE_BINARY_DIR}/qemu-programs)

# The cross build makes each program in the folder this build makes it in.
foreach(program ${programs} ${test_programs})
  get_target_property(folder ${program} BINARY_DIR)
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${folder})
  foreach(copy ${program} ${program}_failing_heap)
    set(program_file ${CONRT_ARM64_PROGRAMS}/${folder}/${copy})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/qemu-program.in ${qemu_programs}/${copy} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
  endforeach()
endforeach()
