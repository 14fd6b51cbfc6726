# Compiles literals that "..."_cp852 refuses, each in a file of its own,
# with one compiler (-DCOMPILER=..., -DKIND=gcc or clang, -DINCLUDE=the
# runtime's headers, -DWORK=a folder for the files), and checks that each
# fails and that the compiler's message says what is wrong and where, in
# the words that compiler uses. A literal that converts must compile, so a
# refusal is the literal's and not the harness's.
#
# A case: the literal as the source writes it, the message's words, the two
# places GCC's message names, and the one clang's names. The code points
# are GCC's in decimal, clang's as characters.
set(outside "a character of the literal is outside code page 852")
set(not_utf8 "the literal is not well-formed UTF-8")
set(cases
  "\"jídlo ♦\"|${outside}|code_point = 9830|at_character = 7|in_code_page_852<U'\\u2666', 7UL>"
  "\"€\"|${outside}|code_point = 8364|at_character = 1|in_code_page_852<U'\\u20ac', 1UL>"
  "\"señor\"|${outside}|code_point = 241|at_character = 3|in_code_page_852<U'\\xf1', 3UL>"
  "\"\\U0001F600\"|${outside}|code_point = 128512|at_character = 1|in_code_page_852<U'\\U0001f600', 1UL>"
  "\"po\\x9F\" \"et\"|${not_utf8}|literal_not_utf8()|at_byte = 3|well_formed<3UL>"
  "\"\\xC4\"|${not_utf8}|literal_not_utf8()|at_byte = 1|well_formed<1UL>"
  "\"ab\\xC4\" \"a\"|${not_utf8}|literal_not_utf8()|at_byte = 3|well_formed<3UL>"
  "\"\\xC1\\x81\"|${not_utf8}|literal_not_utf8()|at_byte = 1|well_formed<1UL>"
  "\"\\xF8\\x80\\x80\\x80\\x80\"|${not_utf8}|literal_not_utf8()|at_byte = 1|well_formed<1UL>"
)

file(MAKE_DIRECTORY ${WORK})
function(compile literal result_var output_var)
  set(source ${WORK}/literal.cpp)
  file(WRITE ${source} "#include <conrt/cp852.hpp>\nusing namespace conrt;\nconst char* text = ${literal}_cp852;\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} ${source}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

compile("\"počet dam ■\"" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "A literal that converts does not compile:\n${output}")
endif()

set(failed "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 literal)
  list(GET fields 1 words)
  if(KIND STREQUAL "gcc")
    list(GET fields 2 3 places)
  else()
    list(GET fields 4 places)
  endif()
  compile("${literal}" result output)
  if(result EQUAL 0)
    string(APPEND failed "${literal} compiles\n")
    continue()
  endif()
  foreach(expected IN ITEMS "${words}" ${places})
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND failed "${literal}: the message lacks \"${expected}\":\n${output}\n")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
