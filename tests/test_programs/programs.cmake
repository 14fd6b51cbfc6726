# The programs the end-to-end tests run besides the examples: stops, which
# stops in the way its input names, and no_start, which never calls start.
# The web build's tests run the first in a page too, from this same list.
conrt_program(stops ${CMAKE_CURRENT_LIST_DIR}/stops.cpp FOR_TESTS)
if(NOT EMSCRIPTEN)
  conrt_program(no_start ${CMAKE_CURRENT_LIST_DIR}/no_start.cpp FOR_TESTS)
endif()
