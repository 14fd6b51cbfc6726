// Named files: files of fixed-size records and text files read number by
// number. Every file is opened for exclusive use, and every operation ends
// with the input/output check, so a failure stops the program with its
// run-time error, the failure code (errors.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <conrt/detail/text_stream.hpp>
#include <conrt/types.hpp>

namespace conrt {

namespace detail {

// What the runtime keeps of a record file; a program only passes the file
// variable to the operations below.
struct RecordStream {
    FileState state = FileState::not_assigned;
    std::intptr_t handle = -1;
    std::size_t record_size = 0;
    // Known to the file variable while it holds the file exclusively, so the
    // end test needs no call to the operating system.
    std::int64_t position = 0;
    std::int64_t length = 0;
};

}  // namespace detail

struct RecordFile {
    std::string name;
    detail::RecordStream stream;
};

struct TextFile {
    std::string name;
    detail::TextStream stream{.state = FileState::not_assigned};
};

void assign(RecordFile& f, std::string_view name);
void rewrite(RecordFile& f, std::size_t record_size);
void reset(RecordFile& f, std::size_t record_size);
void write_record(RecordFile& f, const void* record);
void read_record(RecordFile& f, void* record);
bool at_eof(RecordFile& f);
void close(RecordFile& f);

// A record is any plain value whose size is the file's record size.
template <class Record>
void write_record(RecordFile& f, const Record& r)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    write_record(f, static_cast<const void*>(&r));
}
template <class Record>
void read_record(RecordFile& f, Record& r)
{
    static_assert(std::is_trivially_copyable_v<Record>);
    read_record(f, static_cast<void*>(&r));
}

void assign(TextFile& f, std::string_view name);
void reset(TextFile& f);
LONGINT read_int(TextFile& f);
void close(TextFile& f);

}  // namespace conrt
