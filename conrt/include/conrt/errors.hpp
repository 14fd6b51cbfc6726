// The numbers a program stops with. An operation that fails sets a failure
// code, and the input/output check after it stops the program with that
// code as its run-time error number (or leaves it for the program to take,
// keep_failures.hpp); the other run-time errors come from the heap, from
// processor faults and from the programs themselves (run_error).
// Both kinds convert to the number they stand for, which is the program's
// exit code.
#pragma once

#include <cstdint>

namespace conrt {

// The failure codes of the file and stream operations: the operating
// system's refusals (2 ... 6, 101, 150 ... 162, each platform maps its own
// reasons onto them) and the runtime's own (100 ... 106).
enum IoError : std::uint16_t {
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,  // also a file in use by another process
    invalid_handle = 6,
    read_past_end = 100,
    disk_full = 101,  // also output refused or cut short
    file_not_assigned = 102,
    file_not_open = 103,
    file_not_open_for_input = 104,
    file_not_open_for_output = 105,
    invalid_number = 106,
    write_protected = 150,
    unknown_unit = 151,
    drive_not_ready = 152,
    unknown_command = 153,
    crc_error = 154,
    bad_request_length = 155,
    seek_error = 156,
    disk_not_accessible = 157,
    sector_not_found = 158,
    out_of_paper = 159,
    write_fault = 160,
    read_fault = 161,
    general_failure = 162,
};

// The run-time errors that are not failures of an operation.
enum RunError : std::uint16_t {
    division_by_zero = 200,  // integer or floating-point
    range_check = 201,
    stack_overflow = 202,
    heap_overflow = 203,
    invalid_pointer = 204,  // freeing a block the heap did not supply
    float_overflow = 205,
    invalid_float_operation = 207,
    access_violation = 216,
    processor_fault = 217,  // any other
};

}  // namespace conrt
