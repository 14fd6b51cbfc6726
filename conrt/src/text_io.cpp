// The text operations on standard output and input (text_io.hpp), the
// writes of text files, which are those of standard output, and the
// reading rules that text files share with standard input.

#include <conrt/files.hpp>

#include "streams.hpp"

namespace conrt {

namespace {

bool may_read(TextStream& s) { return failure_code == 0 && readable(s); }

// The work of every write operation, to standard output or a text file; a
// terminal shows the bytes at once. Inlined into each, as the code of each
// was before it was shared.
[[gnu::always_inline]] inline void write_out(TextStream& s, const void* data, std::size_t n)
{
    if (!writable(s)) return;
    put_bytes(s, static_cast<const unsigned char*>(data), n);
    if (s.pass_each_write && s.end > 0) s.pass_on(s);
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

// The writes shared by standard output and text files, each inlined into
// its operations.
[[gnu::always_inline]] inline void write_int_to(TextStream& s, std::int64_t v)
{
    unsigned char text[20];
    std::size_t n = decimal_text(v, text);
    write_out(s, text + sizeof text - n, n);
}

[[gnu::always_inline]] inline void write_real_to(TextStream& s, double x)
{
    std::string t = real_text(x);
    write_out(s, t.data(), t.size());
}

constexpr unsigned char line_end[] = {13, 10};

}  // namespace

[[gnu::noinline]] void write_text(std::string_view t)
{
    operation([&] { write_out(output_stream, t.data(), t.size()); });
}

[[gnu::noinline]] void write_int(std::int64_t v)
{
    operation([&] { write_int_to(output_stream, v); });
}

[[gnu::noinline]] void write_char(char c)
{
    operation([&] { write_out(output_stream, &c, 1); });
}

[[gnu::noinline]] void write_real(double x)
{
    operation([&] { write_real_to(output_stream, x); });
}

[[gnu::noinline]] void write_newline()
{
    operation([&] { write_out(output_stream, line_end, sizeof line_end); });
}

[[gnu::noinline]] void write_text(TextFile& f, std::string_view t)
{
    operation([&] { write_out(f.stream, t.data(), t.size()); });
}

[[gnu::noinline]] void write_int(TextFile& f, std::int64_t v)
{
    operation([&] { write_int_to(f.stream, v); });
}

[[gnu::noinline]] void write_char(TextFile& f, char c)
{
    operation([&] { write_out(f.stream, &c, 1); });
}

[[gnu::noinline]] void write_real(TextFile& f, double x)
{
    operation([&] { write_real_to(f.stream, x); });
}

[[gnu::noinline]] void write_newline(TextFile& f)
{
    operation([&] { write_out(f.stream, line_end, sizeof line_end); });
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
    if (!may_read(s)) return 0;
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
    if (!may_read(s)) return;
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
    if (!may_read(s)) return line;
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

}  // namespace conrt
