/*
 * Gives record files and text files their naming, opening, reading, writing and closing. The
 * public routines run their work inside operation and leave the outcome in the shared
 * failure_code, where 0 means success. A variable goes from not assigned to closed by assign, is
 * opened by reset or rewrite, and is closed again by close, so assign has to come first. Record
 * files pass whole records straight to the platform layer and track position and length in bytes
 * here, while text files go through the stream functions.
 */
#include <conrt/files.hpp>

#include "platform.hpp"
#include "streams.hpp"

namespace conrt {

namespace {

constexpr std::size_t max_name = 255;

void set_name(std::string& name, FileState& state, std::string_view given)
{
    // A longer name is cut without a failure: of 300 characters the first 255 are kept.
    name = std::string(given.substr(0, max_name));
    state = FileState::closed;
}

// rewrite and reset of either kind: an open variable is closed first, then
// the file is opened by `how`. False, with the failure code set, when it
// could not be; the variable then stays closed.
bool reopen(const std::string& name, FileState& state, std::intptr_t& handle, platform::Open how, std::int64_t& length)
{
    if (state == FileState::not_assigned) {
        failure_code = file_not_assigned;
        return false;
    }
    if (is_open(state)) {
        platform::close_file(handle);
        state = FileState::closed;
    }
    // Replaces whatever code the closing above left, so the result speaks for the opening alone.
    failure_code = platform::open_file(name, how, handle, length);
    return failure_code == 0;
}

void open_record_file(RecordFile& f, std::size_t record_size, platform::Open how)
{
    std::int64_t length = 0;
    detail::RecordStream& s = f.stream;
    if (!reopen(f.name, s.state, s.handle, how, length)) return;
    // Set only after a successful opening; until then reopen has left the variable closed or not
    // assigned.
    s.state = FileState::input_output;
    s.record_size = record_size;
    s.position = 0;
    s.length = length;
}

void close_file(FileState& state, std::intptr_t handle)
{
    if (!usable(state)) return;
    failure_code = platform::close_file(handle);
    // The variable counts as closed even when the platform reports a failure in closing.
    state = FileState::closed;
}

// A written file's rest is passed on first; the first failure stays, that
// of the bytes passed on, if any.
void close_text_file(TextStream& s)
{
    if (s.state == FileState::output) finish_writing(s);
    // Saved here because close_file overwrites failure_code with its own result.
    const std::uint16_t written = failure_code;
    close_file(s.state, s.handle);
    if (written != 0) failure_code = written;
}

}  // namespace

[[gnu::noinline]] void assign(RecordFile& f, std::string_view name)
{
    operation([&] { set_name(f.name, f.stream.state, name); });
}

[[gnu::noinline]] void rewrite(RecordFile& f, std::size_t record_size)
{
    operation([&] { open_record_file(f, record_size, platform::Open::create_read_write); });
}

[[gnu::noinline]] void reset(RecordFile& f, std::size_t record_size)
{
    operation([&] { open_record_file(f, record_size, platform::Open::existing_read_write); });
}

[[gnu::noinline]] void write_record(RecordFile& f, const void* record)
{
    operation([&] {
        detail::RecordStream& s = f.stream;
        if (!usable(s.state)) return;
        failure_code = platform::write_all(s.handle, static_cast<const unsigned char*>(record), s.record_size);
        if (failure_code == 0) {
            s.position += static_cast<std::int64_t>(s.record_size);
            // Only writing beyond the end lengthens the file: with records of 10 bytes and a
            // length of 20, a write at 20 makes it 30, one at 0 leaves it at 20.
            if (s.position > s.length) s.length = s.position;
        }
    });
}

[[gnu::noinline]] void read_record(RecordFile& f, void* record)
{
    operation([&] {
        detail::RecordStream& s = f.stream;
        if (!usable(s.state)) return;
        auto* bytes = static_cast<unsigned char*>(record);
        std::size_t got = 0;
        // One read may give fewer bytes than asked for, so it is repeated until the record is
        // full, the file ends or a read fails.
        while (got < s.record_size && failure_code == 0) {
            std::size_t n = platform::read(s.handle, bytes + got, s.record_size - got, failure_code);
            if (n == 0) break;
            got += n;
        }
        s.position += static_cast<std::int64_t>(got);
        // A record cut short by the end of the file is a failure too, but a read error keeps its
        // own code.
        if (failure_code == 0 && got < s.record_size) failure_code = read_past_end;
    });
}

[[gnu::noinline]] bool at_eof(RecordFile& f)
{
    return operation([&] {
        const detail::RecordStream& s = f.stream;
        if (!usable(s.state)) return false;
        const auto size = static_cast<std::int64_t>(s.record_size);
        // Compares whole records, so an incomplete last one counts as the end: size 10, length 25
        // and position 20 give 2 >= 2.
        return s.position / size >= s.length / size;
    });
}

[[gnu::noinline]] void close(RecordFile& f)
{
    operation([&] { close_file(f.stream.state, f.stream.handle); });
}

[[gnu::noinline]] void assign(TextFile& f, std::string_view name)
{
    operation([&] { set_name(f.name, f.stream.state, name); });
}

[[gnu::noinline]] void reset(TextFile& f)
{
    operation([&] {
        TextStream& s = f.stream;
        std::int64_t length = 0;
        // Must come before reopen, which closes the handle that the remaining output still needs.
        if (s.state == FileState::output) finish_writing(s);
        if (!reopen(f.name, s.state, s.handle, platform::Open::existing_read, length)) return;
        s.state = FileState::input;
        s.pos = 0;
        s.end = 0;
        s.input_ended = false;
        s.refill = refill_from_file;
    });
}

[[gnu::noinline]] void rewrite(TextFile& f)
{
    operation([&] {
        TextStream& s = f.stream;
        std::int64_t length = 0;
        if (s.state == FileState::output) finish_writing(s);
        if (!reopen(f.name, s.state, s.handle, platform::Open::create_read_write, length)) return;
        start_writing(s);
    });
}

[[gnu::noinline]] LONGINT read_int(TextFile& f)
{
    return operation([&] { return read_int_from(f.stream); });
}

[[gnu::noinline]] std::string read_text_line(TextFile& f)
{
    return operation([&] { return read_text_line_from(f.stream); });
}

[[gnu::noinline]] void skip_line(TextFile& f)
{
    operation([&] { skip_line_from(f.stream); });
}

[[gnu::noinline]] void close(TextFile& f)
{
    operation([&] { close_text_file(f.stream); });
}

// Closes the file as close does, even with a failure pending (inside a
// KeepFailures), which stays the one pending.
[[gnu::noinline]] TextFile::~TextFile()
{
    if (!is_open(stream.state)) return;
    const std::uint16_t pending = failure_code;
    // Cleared so that close_text_file does not take the older code for a write failure of its own.
    failure_code = 0;
    operation([&] { close_text_file(stream); });
    if (pending != 0) failure_code = pending;
}

}  // namespace conrt
