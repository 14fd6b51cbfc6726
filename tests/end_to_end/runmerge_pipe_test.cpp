// runmerge as a user runs it, output piped: its two listings, the three files
// it leaves, and its stops when a file cannot be made.

#include <filesystem>

#include "environment.hpp"
#include "record_files.hpp"
#include "report.hpp"
#include "run_program.hpp"

using namespace testing_support;

namespace {

using RunmergePipe = InTempDir;

const Keys unsorted{54, 59, 71, 84, 60, 85, 54, 84, 42, 62, 64, 38, 43, 29, 89, 5, 96, 27, 38, 47, 79};

// "soubor data.dta před tříděním:" and "soubor data.dta po setřídění:"
const std::string before_sorting = "soubor data.dta p\xFD" "ed t\xFD\xA1" "d\xD8n\xA1m:\r\n";
const std::string after_sorting = "soubor data.dta po set\xFD\xA1" "d\xD8n\xA1:\r\n";
const std::string unsorted_line = "54 59 71 84 60 85 54 84 42 62 64 38 43 29 89 5 96 27 38 47 79 \r\n";

// runmerge prints the file before and after sorting.
TEST_F(RunmergePipe, FileBeforeAndAfter)
{
    RunResult r = run_program(RUNMERGE_PATH, {.directory = dir});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, before_sorting + unsorted_line + after_sorting +
                            "5 27 29 38 38 42 43 47 54 54 59 60 62 64 71 79 84 84 85 89 96 \r\n\r\n");
    EXPECT_EQ(keys_of(dir + "/data.dta"),
              (Keys{5, 27, 29, 38, 38, 42, 43, 47, 54, 54, 59, 60, 62, 64, 71, 79, 84, 84, 85, 89, 96}));
    EXPECT_EQ(keys_of(dir + "/data.111"), (Keys{42, 54, 54, 59, 60, 62, 64, 71, 84, 84, 85}));
    EXPECT_EQ(keys_of(dir + "/data.222"), (Keys{5, 27, 29, 38, 38, 43, 47, 79, 89, 96}));
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.dta"), 84u);
}

// runmerge overwrites the files of an earlier run.
TEST_F(RunmergePipe, OverwritesOldFiles)
{
    write_file(dir + "/data.dta", std::string(1000, '\x7F'));
    write_file(dir + "/data.111", std::string(1000, '\x7F'));
    write_file(dir + "/data.222", std::string(1000, '\x7F'));
    RunResult r = run_program(RUNMERGE_PATH, {.directory = dir});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.dta"), 84u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.111"), 44u);
    EXPECT_EQ(std::filesystem::file_size(dir + "/data.222"), 40u);
}

// A directory standing where a work file should be made stops the first
// pass; data.dta keeps every key.
TEST_F(RunmergePipe, NoWorkFileStops)
{
    for (const char* work : {"data.111", "data.222"}) {
        SCOPED_TRACE(work);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/" + work);
        RunResult r = run_program(RUNMERGE_PATH, {.directory = dir});
        EXPECT_EQ(r.exit_code, 5);
        EXPECT_TRUE(is_report(report_around(r.output, before_sorting + unsorted_line), 5)) << r.output;
        EXPECT_EQ(keys_of(dir + "/data.dta"), unsorted);
    }
}

// Started without its standard output, runmerge stops at its first write
// as every program does, and no record file takes the output's place:
// data.dta holds its keys only. Without its input it runs as usual.
TEST_F(RunmergePipe, WithoutDescriptors)
{
    const Keys sorted{5, 27, 29, 38, 38, 42, 43, 47, 54, 54, 59, 60, 62, 64, 71, 79, 84, 84, 85, 89, 96};
    for (const auto& [closed, exit_code] :
         {std::pair{std::vector<int>{1}, 101}, std::pair{std::vector<int>{0, 1, 2}, 101},
          std::pair{std::vector<int>{0}, 0}}) {
        // wine itself, started without all three, runs the Windows program
        // differently from one run to the next.
        if (testing_support::under_wine && closed.size() == 3) continue;
        SCOPED_TRACE(testing::PrintToString(closed));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        RunResult r = run_program(RUNMERGE_PATH, {.directory = dir, .closed_descriptors = closed});
        EXPECT_EQ(r.exit_code, exit_code);
        EXPECT_EQ(keys_of(dir + "/data.dta"), sorted);
        EXPECT_EQ(std::filesystem::file_size(dir + "/data.dta"), 84u);
    }
}

// Another process holding data.dta open keeps runmerge from opening it, and
// the file is not emptied under that process.
TEST_F(RunmergePipe, HeldFileRefused)
{
    SKIP_WITHOUT_LOCKS_THE_PROGRAMS_SEE();
    const std::string path = dir + "/data.dta";
    write_file(path, key_bytes({1, 2}));
    RunResult r = run_program(RUNMERGE_PATH, {.directory = dir, .held_file = path});
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_TRUE(is_report(report_around(r.output, ""), 5)) << r.output;
    EXPECT_EQ(keys_of(path), (Keys{1, 2}));
}

}  // namespace
