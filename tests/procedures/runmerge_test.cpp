// The natural merge on given key lists, pass by pass: the runs each pass
// leaves on data.dta, what the work files hold, and that a stop for a full
// disk loses no key.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "child_program.hpp"
#include "environment.hpp"
#include "record_files.hpp"
#include "runmerge.hpp"

using namespace runmerge;
using namespace testing_support;

namespace {

Keys sorted(Keys k)
{
    std::sort(k.begin(), k.end());
    return k;
}

LONGINT runs_in(const Keys& k)
{
    LONGINT runs = k.empty() ? 0 : 1;
    for (std::size_t i = 1; i < k.size(); ++i) runs += k[i] < k[i - 1];
    return runs;
}

Keys joined(const Keys& a, const Keys& b)
{
    Keys all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

class Runmerge : public InTempDir {
protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        C.ASSIGN(JMENO);
    }
    void TearDown() override
    {
        if (C.F.stream.state == conrt::FileState::input_output) C.CLOSE();
        InTempDir::TearDown();
    }
};

struct MergeCase {
    const char* name;
    Keys keys;
    std::vector<LONGINT> L;  // of each pass
    // The work files after the first pass, where the case gives them.
    std::optional<Keys> first_111, first_222, first_dta;
    // The work files after the last pass.
    std::optional<Keys> last_111, last_222;
};

const Keys program_keys{54, 59, 71, 84, 60, 85, 54, 84, 42, 62, 64, 38, 43, 29, 89, 5, 96, 27, 38, 47, 79};

Keys decreasing(int n)
{
    Keys k;
    for (int i = n; i >= 1; --i) k.push_back(i);
    return k;
}

// clang-format off
const MergeCase merge_cases[] = {
    {"program_keys", program_keys, {4, 2, 1},
     Keys{54, 59, 71, 84, 54, 84, 38, 43, 5, 96}, Keys{60, 85, 42, 62, 64, 29, 89, 27, 38, 47, 79},
     Keys{54, 59, 60, 71, 84, 85, 42, 54, 62, 64, 84, 29, 38, 43, 89, 5, 27, 38, 47, 79, 96},
     Keys{42, 54, 54, 59, 60, 62, 64, 71, 84, 84, 85}, Keys{5, 27, 29, 38, 38, 43, 47, 79, 89, 96}},
    {"sorted", {-3, 0, 0, 8, 2147483647}, {1}, {}, {}, {}, Keys{-3, 0, 0, 8, 2147483647}, Keys{}},
    {"all_equal", {7, 7, 7, 7}, {1}, {}, {}, {}, Keys{7, 7, 7, 7}, Keys{}},
    {"one_record", {42}, {1}, {}, {}, {}, Keys{42}, Keys{}},
    {"two_one", {2, 1}, {1}, {}, {}, {}, Keys{2}, Keys{1}},
    // Runs 1 and 3 join on data.111, so data.222 holds more runs than it.
    {"runs_join", {1, 2, 1, 9, 5, 3}, {2, 1}, Keys{1, 2, 5}, Keys{1, 9, 3}, Keys{1, 1, 2, 5, 9, 3},
     Keys{1, 1, 2, 5, 9}, Keys{3}},
    {"decreasing_21", decreasing(21), {11, 6, 3, 2, 1}, Keys{21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1},
     Keys{20, 18, 16, 14, 12, 10, 8, 6, 4, 2}, {}, {}, {}},
    // Keys compare as signed numbers.
    {"signed", {1, -1, -2147483647 - 1, 2147483647}, {2, 1}, {}, {}, {}, {}, {}},
};
// clang-format on

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class Merge : public Runmerge, public ::testing::WithParamInterface<MergeCase> {};

// Each pass halves the runs until one is left.
TEST_P(Merge, HalvesRuns)
{
    const MergeCase& c = GetParam();
    write_keys(JMENO.data(), c.keys);
    RunMergeFrame frame;
    std::vector<LONGINT> L;
    do {
        L.push_back(frame.pass());
        ASSERT_LE(L.size(), c.L.size() + 1);
        C.CLOSE();
        // Held with no sharing on Windows, the work files can be read only
        // once closed; the next pass makes them anew.
        frame.close_work_files();
        Keys dta = keys_of("data.dta");
        Keys a = keys_of("data.111");
        Keys b = keys_of("data.222");
        SCOPED_TRACE("pass " + std::to_string(L.size()));
        // L counts the runs the merge left on C; the work files hold every key.
        EXPECT_EQ(runs_in(dta), L.back());
        EXPECT_EQ(sorted(dta), sorted(c.keys));
        EXPECT_EQ(sorted(joined(a, b)), sorted(c.keys));
        if (L.size() == 1 && c.first_111) {
            EXPECT_EQ(a, *c.first_111);
            EXPECT_EQ(b, *c.first_222);
        }
        if (L.size() == 1 && c.first_dta) {
            EXPECT_EQ(dta, *c.first_dta);
        }
        if (L.back() == 1) {
            EXPECT_EQ(dta, sorted(c.keys));
            if (c.last_111) {
                EXPECT_EQ(a, *c.last_111);
            }
            if (c.last_222) {
                EXPECT_EQ(b, *c.last_222);
            }
        }
    } while (L.back() != 1);
    EXPECT_EQ(L, c.L);
}

INSTANTIATE_TEST_SUITE_P(Keys, Merge, ::testing::ValuesIn(merge_cases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// The file is sorted in place, leaving the last distribution.
TEST_F(Runmerge, SortsInPlace)
{
    write_keys("data.dta", program_keys);
    RUNMERGE();
    C.CLOSE();
    EXPECT_EQ(keys_of("data.dta"), sorted(program_keys));
    EXPECT_EQ(keys_of("data.111"), (Keys{42, 54, 54, 59, 60, 62, 64, 71, 84, 84, 85}));
    EXPECT_EQ(keys_of("data.222"), (Keys{5, 27, 29, 38, 38, 43, 47, 79, 89, 96}));
}

// The sort runs again in the same process.
TEST_F(Runmerge, SortsAgainInProcess)
{
    write_keys("data.dta", {3, 1, 2});
    RUNMERGE();
    C.CLOSE();
    write_keys("data.dta", {9, 8, 7, 6});
    RUNMERGE();
    C.CLOSE();
    EXPECT_EQ(keys_of("data.dta"), (Keys{6, 7, 8, 9}));
}

// Many random keys take at most log(runs) passes.
TEST_F(Runmerge, RandomKeysTakeLogPasses)
{
    Keys keys;
    std::uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        keys.push_back(static_cast<std::int32_t>(x));
    }
    write_keys("data.dta", keys);
    const LONGINT r = runs_in(keys);
    int max_passes = 0;
    while ((1 << max_passes) < r) ++max_passes;
    RunMergeFrame frame;
    int passes = 1;
    while (frame.pass() != 1) ++passes;
    frame.close_work_files();
    C.CLOSE();
    EXPECT_LE(passes, max_passes);
    EXPECT_EQ(keys_of("data.dta"), sorted(keys));
}

TEST_F(Runmerge, EmptyFileIsLeftAsItIs)
{
    write_file("data.dta", "");
    RUNMERGE();
    EXPECT_EQ(std::filesystem::file_size("data.dta"), 0u);
    EXPECT_FALSE(std::filesystem::exists("data.111"));
    EXPECT_FALSE(std::filesystem::exists("data.222"));
}

// VYTVORSOUBOR writes N random keys.
TEST_F(Runmerge, VytvorsouborWritesKeys)
{
    ChildResult r = run_as_program([] {
        VYTVORSOUBOR(C, 21);
        SOUBOR E;
        E.ASSIGN("empty");
        VYTVORSOUBOR(E, 0);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(keys_of("data.dta"), program_keys);
    EXPECT_EQ(std::filesystem::file_size("empty"), 0u);
}

// A full disk during the distribution leaves the data whole.
// 1000 runs of one key each: a distribution puts 2000 bytes on each work
// file, a merge 4000 on data.dta. A file-size limit between stops the
// first pass in the one phase or the other, as a full disk would.
TEST_F(Runmerge, FullDiskKeepsDataWhole)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
#ifndef _WIN32
    const Keys keys = decreasing(1000);
    write_keys("data.dta", keys);
    ChildResult r = run_as_program([] { RUNMERGE(); }, {{RLIMIT_FSIZE, 1024}});
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.output.rfind("Runtime error 101 at $", 0), 0u) << r.output;
    EXPECT_EQ(keys_of("data.dta"), keys);
    EXPECT_EQ(std::filesystem::file_size("data.111"), 1024u);
#endif
}

// A full disk during the merge leaves every key on the work files.
TEST_F(Runmerge, FullDiskInMergeKeepsKeys)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
#ifndef _WIN32
    const Keys keys = decreasing(1000);
    write_keys("data.dta", keys);
    ChildResult r = run_as_program([] { RUNMERGE(); }, {{RLIMIT_FSIZE, 3000}});
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.output.rfind("Runtime error 101 at $", 0), 0u) << r.output;
    EXPECT_EQ(std::filesystem::file_size("data.dta"), 3000u);
    EXPECT_EQ(sorted(joined(keys_of("data.111"), keys_of("data.222"))), sorted(keys));
#endif
}

}  // namespace
