// Named files: files of fixed-size records, and text files read number by
// number or written as the console's output is. Every file is opened for
// exclusive use, and every operation ends with the input/output check, so
// a failure stops the program with its run-time error, the failure code
// (errors.hpp), unless the program keeps it to take (keep_failures.hpp).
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

// A text file is open one way: for input by reset, for output by rewrite.
// Written, it holds its bytes in a buffer as the console's output does on a
// file, and its bytes reach the file at close and at every way out of the
// program: its end, halt_program, a run-time error stop, and a signal or
// abort that ends it. A text file still open when its variable ends is
// closed then, its bytes written.
struct TextFile {
    TextFile() = default;
    ~TextFile();
    // Its stream is in the runtime's list while it is written.
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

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
// The reading of lines of text_io.hpp, in the file: the bytes up to the
// next line end (CR LF, CR or LF), which stays unread, and the rest of the
// line discarded, its line end with it. At the end of the file, and before
// a byte 26, the line is empty every time, without a failure.
std::string read_text_line(TextFile& f);
void skip_line(TextFile& f);
void close(TextFile& f);

// Creates the file, or empties an existing one, and opens it for output.
void rewrite(TextFile& f);
// The writes of text_io.hpp, into the file: the same bytes, a line end
// being CR LF. Texts are written unchanged, so a program's own code page
// 852 texts ("..."_cp852) are what the file holds.
void write_text(TextFile& f, std::string_view t);
void write_int(TextFile& f, std::int64_t v);
void write_char(TextFile& f, char c);
void write_real(TextFile& f, double x);
void write_newline(TextFile& f);

}  // namespace conrt
