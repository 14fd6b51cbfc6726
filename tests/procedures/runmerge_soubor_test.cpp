// SOUBOR on real files: the on-disk form, the look-ahead after RESET and
// READ, the end of a file, and VYPIS.

#include <filesystem>

#include "child_program.hpp"
#include "record_files.hpp"
#include "report.hpp"
#include "soubor.hpp"

// The C library's macro would take the name of SOUBOR.EOF.
#undef EOF

using namespace runmerge;
using namespace testing_support;

namespace {

class Soubor : public InTempDir {
protected:
    void TearDown() override
    {
        if (S.F.stream.state == conrt::FileState::input_output) S.CLOSE();
        InTempDir::TearDown();
    }
    SOUBOR S{};
};

// SOUBOR writes bare little-endian records.
TEST_F(Soubor, WritesLittleEndianRecords)
{
    S.ASSIGN("keys");
    S.REWRITE();
    for (LONGINT k : {5, 300, -1}) S.WRITE(PRVEK{k});
    S.CLOSE();
    EXPECT_EQ(read_file("keys"), std::string("\x05\x00\x00\x00\x2C\x01\x00\x00\xFF\xFF\xFF\xFF", 12));
}

TEST_F(Soubor, AssignTouchesNoFile)
{
    S.ASSIGN("keys");
    EXPECT_FALSE(std::filesystem::exists("keys"));
}

// REWRITE empties an existing file.
TEST_F(Soubor, RewriteEmptiesTheFile)
{
    write_file("keys", std::string(4001, 'x'));
    S.ASSIGN("keys");
    S.REWRITE();
    S.CLOSE();
    EXPECT_EQ(std::filesystem::file_size("keys"), 0u);
}

// RESET of an empty file is at its end.
TEST_F(Soubor, EmptyFileResetsToEnd)
{
    write_file("keys", "");
    S.ASSIGN("keys");
    S.RESET();
    EXPECT_TRUE(S.EOF());
}

TEST_F(Soubor, LooksOneRecordAhead)
{
    write_keys("keys", {7});
    S.ASSIGN("keys");
    S.RESET();
    ASSERT_FALSE(S.EOF());
    EXPECT_EQ(S.PP.KLIC, 7);
    PRVEK X{0};
    S.READ(X);
    EXPECT_EQ(X.KLIC, 7);
    EXPECT_TRUE(S.EOF());
    // Past the end READ leaves its argument alone.
    X.KLIC = 42;
    S.READ(X);
    EXPECT_EQ(X.KLIC, 42);
    EXPECT_TRUE(S.EOF());
}

// A partial record at the end is never read.
TEST_F(Soubor, PartialRecordNeverRead)
{
    write_file("keys", key_bytes({-1}) + "\xAA\xBB");
    S.ASSIGN("keys");
    S.RESET();
    PRVEK X{0};
    S.READ(X);
    EXPECT_EQ(X.KLIC, -1);
    EXPECT_TRUE(S.EOF());
    EXPECT_EQ(S.F.stream.position, 4);
}

// RESET after writes reads them back without a close.
TEST_F(Soubor, ResetReadsWritesBack)
{
    S.ASSIGN("keys");
    S.REWRITE();
    for (LONGINT k : {3, -2, 3}) S.WRITE(PRVEK{k});
    S.RESET();
    Keys read;
    PRVEK X;
    while (!S.EOF()) {
        S.READ(X);
        read.push_back(X.KLIC);
    }
    EXPECT_EQ(read, (Keys{3, -2, 3}));
}

// RESET of a missing file stops with error 2.
TEST_F(Soubor, MissingFileStopsWith2)
{
    ChildResult r = run_as_program([] {
        SOUBOR M;
        M.ASSIGN("missing");
        M.RESET();
    });
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(is_report(r.output, 2)) << r.output;
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

struct VypisCase {
    const char* name;
    std::string bytes;
    std::string line;
};

void PrintTo(const VypisCase& c, std::ostream* os) { *os << c.name; }

class Vypis : public InTempDir, public ::testing::WithParamInterface<VypisCase> {};

// VYPIS prints every key followed by a blank.
TEST_P(Vypis, KeyThenBlank)
{
    write_file("keys", GetParam().bytes);
    ChildResult r = run_as_program([] {
        SOUBOR V;
        V.ASSIGN("keys");
        V.VYPIS();
        // VYPIS leaves the file open for reading, at its end.
        if (!V.EOF() || V.F.stream.state != conrt::FileState::input_output) conrt::halt_program(3);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Files, Vypis,
                         ::testing::Values(VypisCase{"empty", "", "\r\n"}, VypisCase{"one", key_bytes({7}), "7 \r\n"},
                                           VypisCase{"six_bytes", key_bytes({7}) + "\x01\x02", "7 \r\n"},
                                           VypisCase{"all_bits", "\xFF\xFF\xFF\xFF", "-1 \r\n"},
                                           VypisCase{"three", key_bytes({5, 300, -1}), "5 300 -1 \r\n"},
                                           VypisCase{"extremes", key_bytes({-2147483647 - 1, 2147483647, 0}),
                                                     "-2147483648 2147483647 0 \r\n"}),
                         [](const ::testing::TestParamInfo<VypisCase>& info) { return std::string(info.param.name); });

}  // namespace
