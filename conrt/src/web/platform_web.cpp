// The platform layer in a web page, on WebAssembly built with emscripten.
// Its C library gives the POSIX calls: files live in its in-memory file
// system, and the page's terminal is a terminal device there (the page's
// side of it, with the line discipline and the suspending reads, is
// platform_web.js), so the POSIX terminal console runs here unchanged.
//
// WebAssembly has no signals. A trap (integer division by zero,
// out-of-bounds memory, exhausted stack, unreachable code) unwinds every
// frame of the program into the page's script, which hands its number and
// code offset to conrt_web_fault; the report's calls are those of the trap's
// own stack trace. Floating-point operations never trap: they give
// infinities and NaNs.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <emscripten/emscripten.h>

#include "code_page.hpp"
#include "demangle.hpp"
#include "platform.hpp"

extern "C" {
// platform_web.js: the calls of the stack trace of the trap (is_fault), or
// of this moment, from the frame at code offset `from` outward; at most
// `max` of them. Each gives its code offset and its routine's name in
// `names`, each name ended by a 0 byte.
int conrt_web_calls(std::uintptr_t from, bool is_fault, int max, std::uintptr_t* offsets, char* names,
                    int names_size);
}

namespace conrt::platform {

namespace {

// The one place where the C library's reasons become failure codes; its
// in-memory file system gives no others.
struct ErrnoCode {
    int error;
    std::uint16_t code;
};
constexpr ErrnoCode failure_codes[] = {
    {ENOENT, 2},        // file not found (open_file tells a missing path apart: 3)
    {ENOTDIR, 3},       // a part of the path is no directory
    {ENAMETOOLONG, 3},
    {ELOOP, 3},
    {EMFILE, 4},        // too many open files
    {ENFILE, 4},
    {EACCES, 5},        // access denied
    {EPERM, 5},
    {EISDIR, 5},
    {EEXIST, 5},
    {EBADF, 6},         // invalid handle
    {ENOSPC, 101},      // no room left
    {EFBIG, 101},
    {ENXIO, 151},       // device not found
    {ENODEV, 151},
    {ESPIPE, 156},      // seek error
    {EIO, 162},         // general failure
};

std::uint16_t failure_code_of(int error)
{
    for (const ErrnoCode& e : failure_codes) {
        if (e.error == error) return e.code;
    }
    return 162;
}

// A missing file and a missing directory on its path both arrive as ENOENT.
std::uint16_t missing_file_code(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return 2;
    struct stat st;
    std::string dir = name.substr(0, slash);
    return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 2 : 3;
}

void (*fault_stop)(std::uint16_t, std::uintptr_t);

}  // namespace

// The page opens all three standard streams before the program starts.
void hold_standard_handles() {}

Handle standard_input() { return STDIN_FILENO; }
Handle standard_output() { return STDOUT_FILENO; }

bool is_console(Handle h) { return isatty(static_cast<int>(h)) == 1; }

std::uint16_t write_all(Handle h, const unsigned char* data, std::size_t n)
{
    while (n > 0) {
        ssize_t done = ::write(static_cast<int>(h), data, n);
        if (done < 0) return failure_code_of(errno);
        if (done == 0) return 101;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

std::uint16_t write_console(Handle h, const unsigned char* data, std::size_t n)
{
    std::string text;
    text.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) append_utf8(text, cp852_to_unicode(data[i]));
    return write_all(h, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// A read of the terminal waits for typing (platform_web.js); the other
// devices never make a reader wait.
std::size_t read(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    ssize_t got = ::read(static_cast<int>(h), data, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    failure = failure_code_of(errno);
    return 0;
}

std::size_t read_console(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    // Every character becomes one byte, so n raw bytes never give more than
    // n bytes; a character split between two reads is finished by the next.
    static Utf8Decoder decoder;
    for (;;) {
        unsigned char raw[256];
        std::size_t got = read(h, raw, n < sizeof raw ? n : sizeof raw, failure);
        if (got == 0) return 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < got; ++i) {
            decoder.take(raw[i], [&](char32_t c) {
                if (count < n) data[count++] = unicode_to_cp852(c);
            });
        }
        if (count > 0) return count;
    }
}

// One program runs in a page at a time, so a file is never held by
// another; the lock is taken all the same, as the POSIX layer takes it.
std::uint16_t open_file(const std::string& name, Open how, Handle& h, std::int64_t& length)
{
    int flags = how == Open::existing_read ? O_RDONLY : O_RDWR;
    if (how == Open::create_read_write) flags |= O_CREAT;
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return errno == ENOENT ? missing_file_code(name) : failure_code_of(errno);
    struct stat st;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || (how == Open::create_read_write && ftruncate(fd, 0) != 0) ||
        fstat(fd, &st) != 0) {
        int error = errno;
        ::close(fd);
        return failure_code_of(error);
    }
    h = fd;
    length = st.st_size;
    return 0;
}

std::uint16_t close_file(Handle h)
{
    return ::close(static_cast<int>(h)) == 0 ? 0 : failure_code_of(errno);
}

void arm_faults(void (*on_fault)(std::uint16_t number, std::uintptr_t address)) { fault_stop = on_fault; }

void exit_process(int code) { _exit(code); }

void walk_calls(std::uintptr_t from, bool is_fault, int max_callers,
                void (*line)(std::uintptr_t address, const CodePlace& place, void* data), void* data)
{
    static std::uintptr_t offsets[260];
    static char names[260 * 128];
    int count = conrt_web_calls(from, is_fault, max_callers + 1, offsets, names, sizeof names);
    const char* name = names;
    for (int i = 0; i < count; ++i) {
        std::string symbol = name;
        name += symbol.size() + 1;
        CodePlace place;
        place.routine = demangled(symbol);
        line(offsets[i], place, data);
        if (place.routine == "main") break;
    }
}

}  // namespace conrt::platform

// The page's script calls these.
extern "C" {

// A trap's stop: its run-time error number and the code offset of the
// instruction that trapped.
EMSCRIPTEN_KEEPALIVE void conrt_web_fault(int number, std::uintptr_t offset)
{
    conrt::platform::fault_stop(static_cast<std::uint16_t>(number), offset);
}

// The page shows the programs' bytes, and takes typed text for them, by
// the runtime's own code page table.
EMSCRIPTEN_KEEPALIVE unsigned conrt_web_character(unsigned char b) { return conrt::cp852_to_unicode(b); }
EMSCRIPTEN_KEEPALIVE unsigned char conrt_web_code(unsigned c) { return conrt::unicode_to_cp852(c); }
}
