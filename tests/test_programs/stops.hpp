// The ways the stops program stops. The first line of its input is the
// number of one; the tests name it, and the line they give the program, by
// its name.
#pragma once

#include <string>

enum class Stop {
    error_200 = 1,
    integer_division = 2,
    real_division = 3,
    real_overflow = 4,
    invalid_real = 5,
    root_of_negative = 6,
    nil_pointer = 7,
    endless_recursion = 8,
    heap_exhausted = 9,
    foreign_delete = 10,
    halt = 11,
    missing_file = 12,
    echo_lines = 13,
    output_then_error = 14,
    prompt_then_error = 15,
    trap = 16,
    hold_file = 17,
    inlined_division = 18,
    nothrow_new = 19,
    aligned_heap_exhausted = 20,
    ieee_results = 21,
    abort_after_output = 22,
    failed_assert = 23,
    uncaught_exception = 24,
    uncaught_other_throw = 25,
    wait_after_output = 26,
    vast_object = 27,
    largest_request = 28,
    uncaught_empty_text = 29,
    uncaught_rethrow = 30,
    return_from_main = 31,
    coloured_picture = 32,
    invisible_then_error = 33,
    screen_dialogue = 34,
};

// The number the program reads for `how`, as typed.
inline std::string number_of(Stop how) { return std::to_string(static_cast<int>(how)); }

// The input line that makes the program stop by `how`.
inline std::string line_of(Stop how) { return number_of(how) + "\n"; }
