// The POSIX platform layer under refusals, interruptions and short counts of
// its system calls, put in their place through the layer's table of calls:
// the failure code each refusal gives, and the calls that are retried.

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform.hpp"
#include "posix/system_calls_posix.hpp"
#include "test_files.hpp"

namespace {

namespace platform = conrt::platform;
using testing_support::TempDir;

const platform::SystemCalls real_calls = platform::system_calls;

// What one call does instead of the real call: fail with `error`, or pass
// at most `count` bytes on to the real call (none at all for 0).
struct Outcome {
    int error = 0;
    std::size_t count = 0;
};
Outcome fails(int error) { return {error, 0}; }
Outcome passes(std::size_t count) { return {0, count}; }

// The outcomes of the next calls of each kind, in turn; once a list is
// empty the real call runs again.
std::deque<Outcome> next_reads, next_writes, next_opens, next_closes, next_flocks, next_truncates, next_fstats,
    next_polls;
std::vector<short> polled_events;
std::vector<int> opened, closed;

// Pops the next outcome; true when it is a refusal, which it sets errno for.
bool refuses(std::deque<Outcome>& outcomes, Outcome& o)
{
    if (outcomes.empty()) return false;
    o = outcomes.front();
    outcomes.pop_front();
    if (o.error == 0) return false;
    errno = o.error;
    return true;
}

ssize_t scripted_read(int fd, void* data, size_t n)
{
    Outcome o{0, n};
    if (refuses(next_reads, o)) return -1;
    return o.count == 0 ? 0 : real_calls.read(fd, data, std::min(n, o.count));
}

ssize_t scripted_write(int fd, const void* data, size_t n)
{
    Outcome o{0, n};
    if (refuses(next_writes, o)) return -1;
    return o.count == 0 ? 0 : real_calls.write(fd, data, std::min(n, o.count));
}

int scripted_open(const char* name, int flags, mode_t mode)
{
    Outcome o;
    if (refuses(next_opens, o)) return -1;
    int fd = real_calls.open(name, flags, mode);
    opened.push_back(fd);
    return fd;
}

int scripted_close(int fd)
{
    Outcome o;
    if (refuses(next_closes, o)) return -1;
    closed.push_back(fd);
    return real_calls.close(fd);
}

int scripted_flock(int fd, int operation)
{
    Outcome o;
    return refuses(next_flocks, o) ? -1 : real_calls.flock(fd, operation);
}

int scripted_ftruncate(int fd, off_t length)
{
    Outcome o;
    return refuses(next_truncates, o) ? -1 : real_calls.ftruncate(fd, length);
}

int scripted_fstat(int fd, struct stat* st)
{
    Outcome o;
    return refuses(next_fstats, o) ? -1 : real_calls.fstat(fd, st);
}

// A wait the script does not refuse finds the descriptor ready at once.
int scripted_poll(pollfd* fds, nfds_t count, int)
{
    polled_events.push_back(fds[0].events);
    Outcome o;
    if (refuses(next_polls, o)) return -1;
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = fds[i].events;
    return static_cast<int>(count);
}

class SystemCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::system_calls = {scripted_read,  scripted_write,     scripted_open,  scripted_close,
                                  scripted_flock, scripted_ftruncate, scripted_fstat, scripted_poll};
    }

    void TearDown() override
    {
        platform::system_calls = real_calls;
        for (auto* outcomes : {&next_reads, &next_writes, &next_opens, &next_closes, &next_flocks, &next_truncates,
                               &next_fstats, &next_polls}) {
            outcomes->clear();
        }
        polled_events.clear();
        opened.clear();
        closed.clear();
    }

    // A file of the temporary directory, opened by the layer.
    platform::Handle open(const std::string& content, platform::Open how = platform::Open::existing_read_write)
    {
        testing_support::write_file(path, content);
        platform::Handle h = -1;
        std::int64_t length = 0;
        EXPECT_EQ(platform::open_file(path, how, h, length), 0);
        opened.clear();
        return h;
    }

    TempDir temp;
    std::string path = temp.path() + "/file";
};

// Every row of the table from the system's reasons to failure codes, and a
// reason the table lacks.
struct Row {
    int error;
    std::uint16_t code;
};
constexpr Row failure_codes[] = {
    {ENOENT, 2},      {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},     {EMFILE, 4},      {ENFILE, 4},  {EACCES, 5},
    {EPERM, 5},       {EISDIR, 5},   {EEXIST, 5},       {ENOTEMPTY, 5}, {EWOULDBLOCK, 5}, {EBUSY, 5},   {ETXTBSY, 5},
    {EBADF, 6},       {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101},   {EROFS, 150},     {ENXIO, 151}, {ENODEV, 151},
    {ENOMEDIUM, 152}, {ESPIPE, 156}, {EIO, 162},        {EINVAL, 162},
};

// Each refusal gives the failure code of its reason.
TEST_F(SystemCalls, RefusalsGiveTheirCodes)
{
    for (const Row& row : failure_codes) {
        SCOPED_TRACE(strerrorname_np(row.error));
        platform::Handle h = open("abc");
        unsigned char bytes[3] = {'x', 'y', 'z'};

        // A read or write that would block waits instead of failing.
        if (row.error != EWOULDBLOCK) {
            next_writes = {fails(row.error)};
            EXPECT_EQ(platform::write_all(h, bytes, 3), row.code);
            next_reads = {fails(row.error)};
            std::uint16_t failure = 0;
            EXPECT_EQ(platform::read(h, bytes, 3, failure), 0u);
            EXPECT_EQ(failure, row.code);
        }
        next_closes = {fails(row.error)};
        EXPECT_EQ(platform::close_file(h), row.code);
        platform::close_file(h);
        closed.clear();

        // Each step of opening a file, refused; a file opened before the
        // refusal is closed again.
        for (auto* step : {&next_opens, &next_flocks, &next_truncates, &next_fstats}) {
            *step = {fails(row.error)};
            platform::Handle g = -1;
            std::int64_t length = 0;
            EXPECT_EQ(platform::open_file(path, platform::Open::create_read_write, g, length), row.code);
            EXPECT_EQ(closed, opened);
            opened.clear();
            closed.clear();
        }
    }
}

// A missing file tells a missing directory apart.
TEST_F(SystemCalls, MissingFileOrDirectory)
{
    for (const auto& [name, code] :
         {std::pair{path, 2}, std::pair{temp.path() + "/missing/file", 3}, std::pair{path + "/file", 3}}) {
        SCOPED_TRACE(name);
        testing_support::write_file(path, "");
        platform::Handle h = -1;
        std::int64_t length = 0;
        next_opens = {fails(ENOENT)};
        EXPECT_EQ(platform::open_file(name, platform::Open::existing_read, h, length), code);
    }
}

// Interrupted, cut short, refused for now and then ready: every byte arrives
// once and in order.
TEST_F(SystemCalls, WriteGoesOnUntilDone)
{
    platform::Handle h = open("");
    const std::string text = "interrupted, short, would block";
    next_writes = {fails(EINTR), passes(3), fails(EAGAIN), passes(1), fails(EINTR), fails(EAGAIN)};
    next_polls = {fails(EINTR)};
    EXPECT_EQ(platform::write_all(h, reinterpret_cast<const unsigned char*>(text.data()), text.size()), 0);
    platform::close_file(h);
    EXPECT_EQ(testing_support::read_file(path), text);
    EXPECT_EQ(polled_events, (std::vector<short>{POLLOUT, POLLOUT, POLLOUT}));
}

// A write that takes nothing, or cannot wait, fails.
TEST_F(SystemCalls, StuckWriteFails)
{
    platform::Handle h = open("");
    const unsigned char bytes[4] = {1, 2, 3, 4};
    next_writes = {passes(2), passes(0)};
    EXPECT_EQ(platform::write_all(h, bytes, 4), 101);
    next_writes = {fails(EAGAIN)};
    next_polls = {fails(ENOMEM)};
    EXPECT_EQ(platform::write_all(h, bytes, 4), 162);
    platform::close_file(h);
    EXPECT_EQ(testing_support::read_file(path), "\x01\x02");
}

TEST_F(SystemCalls, AReadWaitsAndGoesOn)
{
    platform::Handle h = open("abcdef", platform::Open::existing_read);
    unsigned char bytes[8] = {};
    std::uint16_t failure = 0;

    next_reads = {fails(EINTR), fails(EAGAIN), fails(EINTR), passes(2)};
    EXPECT_EQ(platform::read(h, bytes, sizeof bytes, failure), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "ab");
    EXPECT_EQ(polled_events, (std::vector<short>{POLLIN}));

    EXPECT_EQ(platform::read(h, bytes, sizeof bytes, failure), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), "cdef");

    // Nothing arriving and a broken pipe are both the end of input.
    next_reads = {passes(0), fails(EPIPE)};
    EXPECT_EQ(platform::read(h, bytes, sizeof bytes, failure), 0u);
    EXPECT_EQ(platform::read(h, bytes, sizeof bytes, failure), 0u);
    EXPECT_EQ(failure, 0);

    next_reads = {fails(EAGAIN)};
    next_polls = {fails(ENOMEM)};
    EXPECT_EQ(platform::read(h, bytes, sizeof bytes, failure), 0u);
    EXPECT_EQ(failure, 162);
    platform::close_file(h);
}

// Each standard descriptor the process lacks is held by /dev/null, so that
// no file opened later takes its number. The child closes `closed`, has
// them held and opens a file; its exit code tells which descriptor is not
// /dev/null's (10 + the number) or which stream still uses its descriptor
// (20, 21).
int hold_then_open(const std::vector<int>& closed, const std::string& file)
{
    for (int fd : closed) close(fd);
    platform::hold_standard_handles();
    if (::open(file.c_str(), O_RDWR | O_CREAT, 0600) < 3) return 3;
    struct stat null{}, st{};
    stat("/dev/null", &null);
    for (int fd : closed) {
        if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != null.st_rdev) return 10 + fd;
    }
    if ((platform::standard_input() == -1) != (closed.front() == 0)) return 20;
    if (platform::standard_output() == -1) return 21;
    return 0;
}

// Each standard descriptor the program was started without is held by /dev/null.
// Descriptor 1 stays open for the test's own output.
TEST(Descriptors, ClosedOnesGetDevNull)
{
    for (const std::vector<int>& closed : {std::vector<int>{0}, std::vector<int>{2}, std::vector<int>{0, 2}}) {
        SCOPED_TRACE(testing::PrintToString(closed));
        TempDir dir;
        EXPECT_EXIT(std::_Exit(hold_then_open(closed, dir.path() + "/file")), testing::ExitedWithCode(0), "");
    }
}

}  // namespace
