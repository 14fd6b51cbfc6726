# The runtime as a user outside this tree gets it: installed from the build
# folder BUILD into WORK/prefix, then this folder's project configured and
# built against it with the same compiler, and its program run on a pipe.
# cmake -DBUILD=... -DWORK=... -DCOMPILER=... -P run.cmake
# A cross build names its toolchain file instead of the compiler
# (-DTOOLCHAIN=...): the project is cross-built with it, and its program
# run under the toolchain's emulator.
#   cmake -DBUILD=... -DWORK=... -DTOOLCHAIN=... -P run.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "failed (${code}): ${ARGN}")
  endif()
endfunction()

set(CMAKE_CROSSCOMPILING_EMULATOR "")
if(TOOLCHAIN)
  include(${TOOLCHAIN})
  set(compiler_option -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
else()
  set(compiler_option -DCMAKE_CXX_COMPILER=${COMPILER})
endif()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK}/build -DCMAKE_BUILD_TYPE=Release
    ${compiler_option} -DCMAKE_PREFIX_PATH=${WORK}/prefix)
run(${CMAKE_COMMAND} --build ${WORK}/build)

# Two numbers: the prompts and the sum, in code page 852 with CR LF,
# "první číslo: druhé číslo: součet: 42".
file(WRITE ${WORK}/numbers.txt "2\n40\n")
execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${WORK}/build/sum INPUT_FILE ${WORK}/numbers.txt OUTPUT_FILE ${WORK}/sum.txt
                RESULT_VARIABLE code)
file(READ ${WORK}/sum.txt output HEX)
set(expected 7072766ea1209fa1736c6f3a206472756882209fa1736c6f3a20736f759f65743a2034320d0a)
if(NOT code EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "two numbers: exit code ${code}, output ${output}, expected ${expected}")
endif()

# A word instead of a number: the first prompt, then the report of error
# 106, which names main and its file (read as text, without the CRs that
# the run above checks byte for byte).
file(WRITE ${WORK}/word.txt "two\n")
execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${WORK}/build/sum INPUT_FILE ${WORK}/word.txt OUTPUT_FILE ${WORK}/word_output.txt
                RESULT_VARIABLE code)
file(READ ${WORK}/word_output.txt output)
if(NOT code EQUAL 106 OR NOT output MATCHES "^prvn[^:]*: Runtime error 106 at \\$[0-9A-F]+\n  \\$[0-9A-F]+  main,  line 15 of [^\n]*main\\.cpp\n")
  message(FATAL_ERROR "a word: exit code ${code}, output:\n${output}")
endif()
