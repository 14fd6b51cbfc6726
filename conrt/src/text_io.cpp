#include <algorithm>
#include <cstring>

#include "platform.hpp"
#include "streams.hpp"

namespace conrt {

TextStream output_stream;
TextStream input_stream;
TextStream report_stream;
std::uint16_t failure_code = 0;

namespace {

// A refused or cut-short write of a stream is failure 101, whatever the
// operating system's reason; the first failure pending stays.
void pass_through(TextStream& s, std::uint16_t (*write)(platform::Handle, const unsigned char*, std::size_t))
{
    std::uint16_t failure = write(s.handle, s.buffer, s.end);
    s.end = 0;
    if (failure != 0 && failure_code == 0) failure_code = disk_full;
}

void pass_to_file(TextStream& s) { pass_through(s, platform::write_all); }

void refill_from_terminal(TextStream& s)
{
    s.pos = 0;
    s.end = platform::read_terminal(s.handle, s.buffer, sizeof s.buffer, failure_code);
}

void open_output(TextStream& s)
{
    s.state = FileState::output;
    s.handle = platform::standard_output();
    s.pass_each_write = platform::is_terminal(s.handle);
    s.pass_on = s.pass_each_write ? pass_to_terminal : pass_to_file;
}

bool readable(TextStream& s) { return failure_code == 0 && usable(s.state, Access::reading); }

// The work of every write operation; a terminal shows the bytes at once.
// Inlined into each, as the code of each was before it was shared.
[[gnu::always_inline]] inline void write_out(const void* data, std::size_t n)
{
    if (!usable(output_stream.state, Access::writing)) return;
    put_bytes(output_stream, static_cast<const unsigned char*>(data), n);
    if (output_stream.pass_each_write && output_stream.end > 0) output_stream.pass_on(output_stream);
}

// The next unread byte, refilling the buffer when it is empty; -1 at the end
// of input, before a byte 26, and when reading failed.
int peek(TextStream& s)
{
    if (s.pos == s.end) {
        if (s.input_ended) return -1;
        s.refill(s);
        if (s.end == 0) {
            s.input_ended = true;
            return -1;
        }
    }
    unsigned char b = s.buffer[s.pos];
    return b == 26 ? -1 : b;
}

// Puts the decimal text of v at the end of `text` and returns its length.
std::size_t decimal_text(std::int64_t v, unsigned char (&text)[20])
{
    // Digits of the magnitude, taken as unsigned so that the most negative
    // value has one too.
    std::size_t n = 0;
    std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
        text[sizeof text - 1 - n++] = static_cast<unsigned char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (v < 0) text[sizeof text - 1 - n++] = '-';
    return n;
}

}  // namespace

void open_standard_streams()
{
    open_output(output_stream);
    open_output(report_stream);
    input_stream.state = FileState::input;
    input_stream.handle = platform::standard_input();
    input_stream.refill = platform::is_terminal(input_stream.handle) ? refill_from_terminal : refill_from_file;
}

void refill_from_file(TextStream& s)
{
    s.pos = 0;
    s.end = platform::read(s.handle, s.buffer, sizeof s.buffer, failure_code);
}

void put_bytes(TextStream& s, const unsigned char* data, std::size_t n)
{
    while (n > 0 && failure_code == 0) {
        std::size_t room = std::min(n, sizeof s.buffer - s.end);
        std::memcpy(s.buffer + s.end, data, room);
        s.end += room;
        data += room;
        n -= room;
        if (s.end == sizeof s.buffer) s.pass_on(s);
    }
}

void pass_to_terminal(TextStream& s) { pass_through(s, platform::write_terminal); }

void pass_on_rest(TextStream& s)
{
    if (s.state == FileState::output && s.end > 0) s.pass_on(s);
}

[[gnu::noinline]] void write_text(std::string_view t)
{
    operation([&] { write_out(t.data(), t.size()); });
}

[[gnu::noinline]] void write_int(std::int64_t v)
{
    operation([&] {
        unsigned char text[20];
        std::size_t n = decimal_text(v, text);
        write_out(text + sizeof text - n, n);
    });
}

[[gnu::noinline]] void write_char(char c)
{
    operation([&] { write_out(&c, 1); });
}

[[gnu::noinline]] void write_real(double x)
{
    operation([&] {
        std::string t = real_text(x);
        write_out(t.data(), t.size());
    });
}

[[gnu::noinline]] void write_newline()
{
    static constexpr unsigned char line_end[] = {13, 10};
    operation([&] { write_out(line_end, sizeof line_end); });
}

[[gnu::noinline]] LONGINT read_int()
{
    return operation([&] { return read_int_from(input_stream); });
}

[[gnu::noinline]] void skip_line()
{
    operation([&] { skip_line_from(input_stream); });
}

[[gnu::noinline]] std::string read_text_line()
{
    return operation([&] { return read_text_line_from(input_stream); });
}

LONGINT read_int_from(TextStream& s)
{
    if (!readable(s)) return 0;
    int b;
    while ((b = peek(s)) >= 0 && b <= 32) ++s.pos;
    if (b < 0) return 0;

    char text[255];
    std::size_t n = 0;
    while (n < sizeof text && (b = peek(s)) > 32) {
        text[n++] = static_cast<char>(b);
        ++s.pos;
    }
    if (failure_code != 0) return 0;
    std::int64_t value;
    if (!number_value(std::string_view(text, n), value)) {
        failure_code = invalid_number;
        return 0;
    }
    return static_cast<LONGINT>(value);
}

void skip_line_from(TextStream& s)
{
    if (!readable(s)) return;
    int b;
    while ((b = peek(s)) >= 0) {
        ++s.pos;
        if (b == 10) return;
        if (b == 13) {
            if (peek(s) == 10) ++s.pos;
            return;
        }
    }
}

std::string read_text_line_from(TextStream& s)
{
    std::string line;
    if (!readable(s)) return line;
    int b;
    while ((b = peek(s)) >= 0 && b != 13 && b != 10) {
        // Take the whole run up to the line end, 26 or the buffer's end.
        std::size_t run = s.pos;
        while (run < s.end && s.buffer[run] != 13 && s.buffer[run] != 10 && s.buffer[run] != 26) ++run;
        line.append(reinterpret_cast<const char*>(s.buffer + s.pos), run - s.pos);
        s.pos = run;
    }
    return line;
}

namespace {

// The value of a digit in any base up to 16; -1 for a character that is no
// digit.
int digit_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool number_value(std::string_view text, std::int64_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    unsigned base = 10;
    if (i < text.size()) {
        char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
    }
    if (i == text.size()) return false;

    const std::uint64_t limit = base != 10 ? UINT64_MAX
                                : negative ? std::uint64_t{1} << 63
                                           : (std::uint64_t{1} << 63) - 1;
    // v * base + d stays within the limit while v is below limit / base, or
    // equal to it with d at most limit % base.
    const std::uint64_t most = limit / base;
    const std::uint64_t last = limit % base;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        int d = digit_value(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base) return false;
        if (v > most || (v == most && static_cast<unsigned>(d) > last)) return false;
        v = v * base + static_cast<unsigned>(d);
    }
    if (negative) v = 0 - v;
    value = static_cast<std::int64_t>(v);
    return true;
}

}  // namespace conrt
