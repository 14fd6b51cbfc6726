// Record files and text files on real files in a temporary directory. A
// failed operation stops the process with its run-time error, so those cases
// run in a child process and are judged by its exit code.

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <conrt/cp852.hpp>
#include <conrt/files.hpp>
#include <conrt/program.hpp>
#include <conrt/text_io.hpp>

#include "child_program.hpp"
#include "environment.hpp"
#include "record_files.hpp"
#include "test_files.hpp"
#ifndef _WIN32
#include "posix/system_calls_posix.hpp"
#endif

namespace {

using conrt::LONGINT;
using testing_support::read_file;
using testing_support::write_file;
using namespace conrt::literals;

class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::start_as_program();
        conrt::start(conrt::Mode::plain);
    }
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }

    testing_support::TempDir dir;
};

#define EXPECT_STOPS_WITH(statement, number) \
    EXPECT_EXIT( \
        { \
            statement; \
            std::exit(0); \
        }, \
        ::testing::ExitedWithCode(number), "")

// A record's bytes are in the file least significant first.
TEST_F(Files, RecordsAreLittleEndian)
{
    conrt::RecordFile f;
    conrt::assign(f, path("keys"));
    conrt::rewrite(f, 4);
    for (LONGINT k : {5, 300, -1}) conrt::write_record(f, k);
    const std::string bytes("\x05\0\0\0\x2C\x01\0\0\xFF\xFF\xFF\xFF", 12);
    // Each record is written at once, as another process sees, but on
    // Windows an open file is held with no sharing and shows only its size.
    if (testing_support::windows_build) {
        EXPECT_EQ(std::filesystem::file_size(path("keys")), bytes.size());
    } else {
        EXPECT_EQ(read_file(path("keys")), bytes);
    }

    // Records written before a reset are all read back, without a close.
    conrt::reset(f, 4);
    for (LONGINT k : {5, 300, -1}) {
        ASSERT_FALSE(conrt::at_eof(f));
        LONGINT r = 0;
        conrt::read_record(f, r);
        EXPECT_EQ(r, k);
    }
    EXPECT_TRUE(conrt::at_eof(f));
    conrt::close(f);
    EXPECT_EQ(read_file(path("keys")), bytes);
}

// The end test counts whole records: a partial record at the end is never read.
TEST_F(Files, EndTestCountsWholeRecords)
{
    struct Case {
        std::size_t bytes;
        int records;
    };
    for (Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{6, 1}, Case{8, 2}, Case{11, 2}}) {
        write_file(path("f"), std::string(c.bytes, '\x01'));
        conrt::RecordFile f;
        conrt::assign(f, path("f"));
        conrt::reset(f, 4);
        int records = 0;
        while (!conrt::at_eof(f)) {
            LONGINT r;
            conrt::read_record(f, r);
            ++records;
        }
        EXPECT_EQ(records, c.records) << c.bytes << " bytes";
        conrt::close(f);
    }
}

TEST_F(Files, RewriteEmptiesAnExistingFile)
{
    write_file(path("f"), std::string(1000, 'x'));
    conrt::RecordFile f;
    conrt::assign(f, path("f"));
    conrt::rewrite(f, 4);
    EXPECT_TRUE(conrt::at_eof(f));
    conrt::close(f);
    EXPECT_EQ(read_file(path("f")), "");
}

TEST_F(Files, FailuresStopWithTheirNumbers)
{
    write_file(path("six"), "123456");
    write_file(path("readonly"), "");
    namespace fs = std::filesystem;
    fs::permissions(path("readonly"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(path("dir"));

    conrt::RecordFile f;
    EXPECT_STOPS_WITH(conrt::reset(f, 4), 102);
    conrt::assign(f, path("missing"));
    EXPECT_STOPS_WITH(conrt::reset(f, 4), 2);
    EXPECT_FALSE(fs::exists(path("missing"))) << "reset creates nothing";
    conrt::assign(f, path("nodir/file"));
    EXPECT_STOPS_WITH(conrt::rewrite(f, 4), 3);
    EXPECT_STOPS_WITH(conrt::reset(f, 4), 3);
    conrt::assign(f, path("dir"));
    EXPECT_STOPS_WITH(conrt::rewrite(f, 4), 5);
    if (!testing_support::may_write_read_only_files()) {
        conrt::assign(f, path("readonly"));
        EXPECT_STOPS_WITH(conrt::rewrite(f, 4), 5);
    }

    conrt::assign(f, path("six"));
    LONGINT r = 0;
    EXPECT_STOPS_WITH(conrt::read_record(f, r), 103);
    EXPECT_STOPS_WITH(conrt::write_record(f, r), 103);
    EXPECT_STOPS_WITH(conrt::at_eof(f), 103);
    EXPECT_STOPS_WITH(conrt::close(f), 103);
    conrt::reset(f, 4);
    conrt::read_record(f, r);
    EXPECT_STOPS_WITH(conrt::read_record(f, r), 100);
    conrt::close(f);
}

// While one process holds a file, another cannot open it, for reading or
// for writing, and the file is left as it was.
TEST_F(Files, OpenFilesAreHeldExclusively)
{
    conrt::RecordFile held;
    conrt::assign(held, path("held"));
    conrt::rewrite(held, 4);
    LONGINT k = 42;
    conrt::write_record(held, k);

    conrt::RecordFile other;
    conrt::assign(other, path("held"));
    EXPECT_STOPS_WITH(conrt::reset(other, 4), 5);
    EXPECT_STOPS_WITH(conrt::rewrite(other, 4), 5);
    conrt::TextFile text;
    conrt::assign(text, path("held"));
    EXPECT_STOPS_WITH(conrt::reset(text), 5);
    // Read by size: on Windows the file is held with no sharing, and only
    // its size shows to others.
    EXPECT_EQ(std::filesystem::file_size(path("held")), 4u);

    conrt::close(held);
    conrt::reset(other, 4);
    conrt::close(other);
}

TEST_F(Files, TextFileNumbers)
{
    write_file(path("t"), "3 4\r\n0");
    conrt::TextFile t;
    conrt::assign(t, path("t"));
    conrt::reset(t);
    for (LONGINT expected : {3, 4, 0, 0, 0}) EXPECT_EQ(conrt::read_int(t), expected);
    conrt::close(t);
    EXPECT_STOPS_WITH(conrt::close(t), 103);

    // Numbers spread over lines and over buffer refills in any way.
    std::string many;
    for (int i = 1; i <= 1000; ++i) many += std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\t ");
    write_file(path("many"), many);
    conrt::assign(t, path("many"));
    conrt::reset(t);
    for (LONGINT i = 1; i <= 1000; ++i) ASSERT_EQ(conrt::read_int(t), i);
    EXPECT_EQ(conrt::read_int(t), 0);

    write_file(path("word"), "3 x");
    conrt::assign(t, path("word"));
    conrt::reset(t);
    EXPECT_EQ(conrt::read_int(t), 3);
    EXPECT_STOPS_WITH(conrt::read_int(t), 106);

    conrt::assign(t, path("missing"));
    EXPECT_STOPS_WITH(conrt::reset(t), 2);
}

// Lines of a text file as the console's input gives them: each line end
// (CR LF, CR, LF) ends one, a line longer than the buffer comes whole, and
// past the end every line is empty; a byte 26 is the end too.
TEST_F(Files, TextFileLines)
{
    const std::string long_line(300, 'O');
    write_file(path("lines"), "!c\r\n..O\nO.O\r\r\n" + long_line + "\r\nlast");
    conrt::TextFile t;
    conrt::assign(t, path("lines"));
    conrt::reset(t);
    for (const std::string& expected : {std::string("!c"), std::string("..O"), std::string("O.O"), std::string(),
                                        long_line, std::string("last"), std::string(), std::string()}) {
        EXPECT_EQ(conrt::read_text_line(t), expected);
        conrt::skip_line(t);
    }
    conrt::close(t);

    // A byte 26 ends the text: the line before it, then only empty lines.
    write_file(path("mixed"), "O.\x1A.O\r\n");
    conrt::assign(t, path("mixed"));
    conrt::reset(t);
    EXPECT_EQ(conrt::read_text_line(t), "O.");
    EXPECT_EQ(conrt::read_text_line(t), "");
    conrt::skip_line(t);
    EXPECT_EQ(conrt::read_text_line(t), "");
    conrt::close(t);

    conrt::rewrite(t);
    EXPECT_STOPS_WITH(conrt::read_text_line(t), 104);
    EXPECT_STOPS_WITH(conrt::skip_line(t), 104);
    conrt::close(t);
    EXPECT_STOPS_WITH(conrt::read_text_line(t), 103);
}

TEST_F(Files, NamesAreCutTo255Bytes)
{
    conrt::RecordFile f;
    conrt::assign(f, std::string(300, 'a'));
    EXPECT_EQ(f.name.size(), 255u);
}

// A written text file holds the bytes of the output stream's writes, texts
// unchanged (code page 852 as the program gives it) and CR LF line ends.
// They reach the file when the buffer fills and at close; a reset passes
// them on before reading.
TEST_F(Files, TextFileWrites)
{
    conrt::TextFile t;
    conrt::assign(t, path("scores.txt"));
    conrt::rewrite(t);
    conrt::write_text(t, "skóre: "_cp852);
    conrt::write_int(t, -2147483648LL);
    conrt::write_char(t, ' ');
    conrt::write_int(t, 0);
    conrt::write_real(t, 0.5);
    conrt::write_newline(t);
    conrt::write_text(t, "");
    conrt::write_text(t, std::string_view("a\0b", 3));
    conrt::close(t);
    const std::string expected =
        std::string("sk\xA2re: -2147483648 0") + conrt::real_text(0.5) + "\r\n" + std::string("a\0b", 3);
    EXPECT_EQ(read_file(path("scores.txt")), expected);

    // A rewrite empties the file; the bytes go out a full buffer at a time.
    write_file(path("long.txt"), std::string(1000, 'x'));
    conrt::assign(t, path("long.txt"));
    conrt::rewrite(t);
    std::string many;
    for (int i = 1; i <= 300; ++i) {
        conrt::write_int(t, i);
        conrt::write_newline(t);
        many += std::to_string(i) + "\r\n";
    }
    const auto written = std::filesystem::file_size(path("long.txt"));
    EXPECT_EQ(written % 256, 0u);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, many.size());

    // Read back after a reset, without a close: every byte is there.
    conrt::reset(t);
    for (LONGINT i = 1; i <= 300; ++i) ASSERT_EQ(conrt::read_int(t), i);
    EXPECT_EQ(conrt::read_int(t), 0);
    conrt::close(t);
    EXPECT_EQ(read_file(path("long.txt")), many);
}

// A text file is open one way, and the other way fails as on the console
// streams; opening fails as a record file's does.
TEST_F(Files, TextFileFailures)
{
    write_file(path("t"), "1");
    std::filesystem::create_directory(path("dir"));
    conrt::TextFile t;
    EXPECT_STOPS_WITH(conrt::rewrite(t), 102);
    EXPECT_STOPS_WITH(conrt::write_int(t, 1), 103);
    conrt::assign(t, path("t"));
    EXPECT_STOPS_WITH(conrt::write_text(t, "x"), 103);
    conrt::reset(t);
    EXPECT_STOPS_WITH(conrt::write_char(t, 'x'), 105);
    EXPECT_STOPS_WITH(conrt::write_newline(t), 105);
    conrt::rewrite(t);
    EXPECT_STOPS_WITH(conrt::read_int(t), 104);
    conrt::close(t);
    EXPECT_STOPS_WITH(conrt::close(t), 103);
    conrt::assign(t, path("nodir/t"));
    EXPECT_STOPS_WITH(conrt::rewrite(t), 3);
    conrt::assign(t, path("dir"));
    EXPECT_STOPS_WITH(conrt::rewrite(t), 5);

    // Held while written: no other open, for reading or writing. (Nothing
    // is written before the stops: each child would pass it on at its end.)
    conrt::TextFile held;
    conrt::assign(held, path("held"));
    conrt::rewrite(held);
    conrt::assign(t, path("held"));
    EXPECT_STOPS_WITH(conrt::reset(t), 5);
    EXPECT_STOPS_WITH(conrt::rewrite(t), 5);
    conrt::RecordFile r;
    conrt::assign(r, path("held"));
    EXPECT_STOPS_WITH(conrt::reset(r, 4), 5);
    conrt::write_text(held, "mine");
    conrt::close(held);
    EXPECT_EQ(read_file(path("held")), "mine");
}

// The bytes written into a text file and still in its buffer reach the file
// at every way out of the program: its end, a stop, a signal or abort that
// ends it, and the end of the file variable itself. Each runs in a child
// process in the test's own current directory.
class TextFileEnds : public testing_support::InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        testing_support::start_as_program();
    }
};

// A text file's bytes reach the file at every way out of the program.
TEST_F(TextFileEnds, BytesAtEveryWayOut)
{
    const struct {
        const char* way;
        std::function<void()> end;
        int code;  // -1: ended by a signal
    } exits[] = {
        {"end_program", [] { conrt::end_program(); }, 0},
        {"exit", [] { std::exit(0); }, 0},
        {"halt_program", [] { conrt::halt_program(3); }, 3},
        {"run_error", [] { conrt::run_error(200); }, 200},
        {"a failure's stop",
         [] {
             conrt::RecordFile missing;
             conrt::assign(missing, "no/such/file");
             conrt::reset(missing, 4);
         },
         3},
        // Windows ends a program that aborts with 3.
        {"abort", [] { std::abort(); }, testing_support::windows_build ? 3 : -1},
#ifndef _WIN32
        {"SIGTERM", [] { std::raise(SIGTERM); }, -1},
        {"SIGHUP", [] { std::raise(SIGHUP); }, -1},
#endif
    };
    for (const auto& e : exits) {
        std::filesystem::remove("out.txt");
        const auto r = testing_support::run_as_program([&] {
            static conrt::TextFile t;
            conrt::assign(t, "out.txt");
            conrt::rewrite(t);
            conrt::write_text(t, "snake 12");
            conrt::write_newline(t);
            e.end();
        });
        EXPECT_EQ(r.exit_code, e.code) << e.way;
        EXPECT_EQ(read_file("out.txt"), "snake 12\r\n") << e.way;
    }
}

// A text file still open when its variable ends is closed, its bytes
// written, and the way out then has nothing more of it.
TEST_F(TextFileEnds, VariableEndCloses)
{
    const auto r = testing_support::run_as_program([] {
        {
            conrt::TextFile local;
            conrt::assign(local, "out.txt");
            conrt::rewrite(local);
            conrt::write_int(local, 42);
        }
        conrt::TextFile other;
        conrt::assign(other, "out.txt");
        conrt::reset(other);
        conrt::halt_program(conrt::read_int(other) == 42 ? 7 : 8);
    });
    EXPECT_EQ(r.exit_code, 7);
    EXPECT_EQ(read_file("out.txt"), "42");
}

#ifndef _WIN32
// A signal may land at any instant of the writes, a buffer being passed on
// included: the file then holds every line whose write had returned, and at
// most the one under way, each once. The lines are 16 bytes, so none is cut
// by a buffer's end, and the child counts the writes that have returned in
// memory it shares with the test.
TEST_F(Files, TextFileAtAnySignal)
{
    constexpr int lines = 20000;
    const auto line = [](int i) {
        char text[17];
        std::snprintf(text, sizeof text, "line %09d\r\n", i);
        return std::string(text, 16);
    };
    std::string whole;
    for (int i = 0; i < lines; ++i) whole += line(i);
    auto* written = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(written, MAP_FAILED);
    const std::string file = path("lines.txt");

    const auto run = [&](long long after_us) {
        *written = 0;
        std::filesystem::remove(file);
        const pid_t pid = fork();
        if (pid == 0) {
            conrt::TextFile t;
            conrt::assign(t, file);
            conrt::rewrite(t);
            for (int i = 0; i < lines; ++i) {
                conrt::write_text(t, line(i));
                *written = i + 1;
            }
            conrt::end_program();
        }
        if (after_us >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(after_us));
            kill(pid, SIGTERM);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run(-1), 0);
    const auto whole_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(read_file(file), whole);

    std::mt19937 instants(1);
    int signalled = 0;
    for (int r = 0; r < 200; ++r) {
        const long long after_us = std::uniform_int_distribution<long long>(0, whole_us)(instants);
        const int status = run(after_us);
        const std::string got = std::filesystem::exists(file) ? read_file(file) : "";
        ASSERT_EQ(got.size() % 16, 0u) << "after " << after_us << " us";
        ASSERT_EQ(whole.compare(0, got.size(), got), 0) << "after " << after_us << " us";
        if (!WIFSIGNALED(status)) continue;
        ++signalled;
        const int count = static_cast<int>(got.size() / 16);
        ASSERT_TRUE(count == *written || count == *written + 1)
            << count << " lines in the file, " << *written << " written, after " << after_us << " us";
    }
    EXPECT_GT(signalled, 0);
    munmap(const_cast<int*>(written), sizeof(int));
}

// A signal that lands as a full buffer is handed to the file, the write not
// yet begun, waits for that write, then ends the program: the file holds
// the buffer's lines once.
TEST_F(Files, SignalWaitsForAHandOver)
{
    const std::string file = path("held.txt");
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "line " + std::to_string(100000000 + i) + "\r\n";
    const pid_t pid = fork();
    if (pid == 0) {
        static const auto system_write = conrt::platform::system_calls.write;
        conrt::platform::system_calls.write = [](int fd, const void* data, size_t n) {
            raise(SIGTERM);
            return system_write(fd, data, n);
        };
        conrt::TextFile t;
        conrt::assign(t, file);
        conrt::rewrite(t);
        conrt::write_text(t, lines);
        conrt::end_program();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(read_file(file), lines.substr(0, 256));
}
#endif

}  // namespace
