// The platform layer's input and output on a POSIX system: the standard
// handles, the terminal, files, and the one table of the reasons for their
// refusals. The web port's C library is POSIX too, so both ports build it.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <conrt/errors.hpp>

#include "code_page.hpp"
#include "platform.hpp"
#include "posix/end_signals_posix.hpp"
#include "posix/system_calls_posix.hpp"

namespace conrt::platform {

// clang-format off
SystemCalls system_calls = {
    ::read,
    ::write,
    [](const char* name, int flags, mode_t mode) { return ::open(name, flags, mode); },
    ::close,
    ::flock,
    ::ftruncate,
    ::fstat,
    ::poll,
};
// clang-format on

namespace {

// The one place where the operating system's reasons become failure codes.
struct ErrnoCode {
    int error;
    IoError code;
};
// clang-format off
constexpr ErrnoCode failure_codes[] = {
    {ENOENT, file_not_found},  // open_file tells a missing path apart
    {ENOTDIR, path_not_found},
    {ENAMETOOLONG, path_not_found},
    {ELOOP, path_not_found},
    {EMFILE, too_many_open_files},
    {ENFILE, too_many_open_files},
    {EACCES, access_denied},
    {EPERM, access_denied},
    {EISDIR, access_denied},
    {EEXIST, access_denied},
    {ENOTEMPTY, access_denied},
    {EWOULDBLOCK, access_denied},  // the file is held by another process (a read or write waits instead)
    {EBUSY, access_denied},
    {ETXTBSY, access_denied},
    {EBADF, invalid_handle},
    {ENOSPC, disk_full},
    {EDQUOT, disk_full},
    {EFBIG, disk_full},  // the file may grow no further
    {EROFS, write_protected},
    {ENXIO, unknown_unit},
    {ENODEV, unknown_unit},
#ifdef ENOMEDIUM
    {ENOMEDIUM, drive_not_ready},  // a reason of Linux's own, not of POSIX
#endif
    {ESPIPE, seek_error},
    {EIO, general_failure},
};
// clang-format on

std::uint16_t failure_code_of(int error)
{
    for (const ErrnoCode& e : failure_codes) {
        if (e.error == error) return e.code;
    }
    return general_failure;
}

// A missing file and a missing directory on its path both arrive as ENOENT.
std::uint16_t missing_file_code(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) return file_not_found;
    struct stat st;
    std::string dir = name.substr(0, slash);
    return (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? file_not_found : path_not_found;
}

// A standard descriptor the program was started without is held by
// /dev/null, so that no file the program opens takes its number (and the
// program's output with it). The streams use -1 for it instead, on which
// every read and write fails as on the closed descriptor.
Handle input_handle = STDIN_FILENO;
Handle output_handle = STDOUT_FILENO;

// A descriptor left non-blocking by a process that shares it refuses with
// EAGAIN what would block; the program waits for it as it would for a
// blocking one. Returns false, with errno set, when the wait fails.
bool wait_until_ready(int fd, short events)
{
    pollfd p{fd, events, 0};
    while (system_calls.poll(&p, 1, -1) < 0) {
        if (errno != EINTR || end_signal_held()) return false;
    }
    return true;
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

void hold_standard_handles()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Every lower number is in use by now, so open takes this one.
        ::open("/dev/null", O_RDWR);
        if (fd == STDIN_FILENO) input_handle = -1;
        if (fd == STDOUT_FILENO) output_handle = -1;
    }
}

Handle standard_input() { return input_handle; }
Handle standard_output() { return output_handle; }

bool is_terminal(Handle h) { return isatty(static_cast<int>(h)) == 1; }

// Runs inside the handlers of the ending and stop signals too: it touches
// nothing but its arguments and errno, and calls write and poll.
std::uint16_t write_all(Handle h, const unsigned char* data, std::size_t n)
{
    int fd = static_cast<int>(h);
    while (n > 0) {
        ssize_t done = system_calls.write(fd, data, n);
        if (done < 0) {
            // An ending signal held for this write ends the program as soon
            // as it returns; the bytes still to go are the signal's loss.
            if (errno == EINTR && end_signal_held()) return 0;
            if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLOUT))) continue;
            return failure_code_of(errno);
        }
        if (done == 0) return disk_full;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

// Runs inside the handler of an ending signal too, so without the heap: the
// UTF-8 goes out each time a buffer on the stack fills, which a stream's
// buffer never fills.
std::uint16_t write_terminal(Handle h, const unsigned char* data, std::size_t n)
{
    char text[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (used + 4 > sizeof text) {
            if (std::uint16_t failure = write_all(h, reinterpret_cast<const unsigned char*>(text), used))
                return failure;
            used = 0;
        }
        used += put_utf8(text + used, stream_character(data[i]));
    }
    return write_all(h, reinterpret_cast<const unsigned char*>(text), used);
}

std::size_t read(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
{
    int fd = static_cast<int>(h);
    for (;;) {
        ssize_t got = system_calls.read(fd, data, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR || (would_block(errno) && wait_until_ready(fd, POLLIN))) continue;
        // Some systems report a broken pipe on reading as EPIPE; it is the
        // end of input, as the writing end's going away is.
        if (errno == EPIPE) return 0;
        failure = failure_code_of(errno);
        return 0;
    }
}

std::size_t read_terminal(Handle h, unsigned char* data, std::size_t n, std::uint16_t& failure)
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

std::uint16_t open_file(const std::string& name, Open how, Handle& h, std::int64_t& length)
{
    int flags = how == Open::existing_read ? O_RDONLY : O_RDWR;
    if (how == Open::create_read_write) flags |= O_CREAT;
    int fd = system_calls.open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return errno == ENOENT ? missing_file_code(name) : failure_code_of(errno);

    // Lock before emptying, so that a file another process holds is refused
    // whole, not emptied under it.
    struct stat st;
    if (system_calls.flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        (how == Open::create_read_write && system_calls.ftruncate(fd, 0) != 0) || system_calls.fstat(fd, &st) != 0) {
        int error = errno;
        system_calls.close(fd);
        return failure_code_of(error);
    }
    h = fd;
    length = st.st_size;
    return 0;
}

std::uint16_t close_file(Handle h) { return system_calls.close(static_cast<int>(h)) == 0 ? 0 : failure_code_of(errno); }

}  // namespace conrt::platform
