// Record files and text files on real files in a temporary directory. A
// failed operation stops the process with its run-time error, so those cases
// run in a child process and are judged by its exit code.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <conrt/files.hpp>
#include <conrt/program.hpp>

#include "child_program.hpp"
#include "environment.hpp"
#include "test_files.hpp"

namespace {

using conrt::LONGINT;
using testing_support::read_file;
using testing_support::write_file;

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

TEST_F(Files, RecordsAreTheirBytesLeastSignificantFirst)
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

TEST_F(Files, NamesAreCutTo255Bytes)
{
    conrt::RecordFile f;
    conrt::assign(f, std::string(300, 'a'));
    EXPECT_EQ(f.name.size(), 255u);
}

}  // namespace
