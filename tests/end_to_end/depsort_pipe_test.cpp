// depsort as a user runs it, output piped: TOPO.DTA cases byte for byte, and
// its stops on a missing file, a word among the numbers, exhausted memory and
// a file held by another process.

#include <sys/resource.h>

#include "environment.hpp"
#include "record_files.hpp"
#include "report.hpp"
#include "run_program.hpp"

using namespace testing_support;

namespace {

using DepsortPipe = InTempDir;

// "Tato množina není částečně uspořádána"
const std::string not_ordered = "Tato mno\xA7ina nen\xA1 \x9F\xA0ste\x9Fn\xD8 uspo\xFD\xA0" "d\xA0na";

struct TopoCase {
    const char* name;
    std::string topo;
    std::string output;  // lines ending "\n", written with CR LF
};

void PrintTo(const TopoCase& c, std::ostream* os) { *os << c.name; }

const TopoCase topo_cases[] = {
    {"order", "3 1 3 2 5 2 2 4 1 4 6 5 0", "3 1\n3 2\n5 2\n2 4\n1 4\n6 5\n6\n5\n3\n1\n2\n4\n"},
    {"no_closing_zero", "10 20\n30 40\n50 60\n", "10 20\n30 40\n50 60\n50\n60\n30\n40\n10\n20\n"},
    {"repeat_negative", "8 9 8 9 -1 8 0 7 7", "8 9\n8 9\n-1 8\n-1\n8\n9\n"},
    {"cycle", "1 2 2 3 3 2 4 5 0", "1 2\n2 3\n3 2\n4 5\n4\n5\n1\n" + not_ordered + "\n"},
    {"self_pair", "1 2 3 3 2 4 0", "1 2\n3 3\n2 4\n1\n2\n4\n" + not_ordered + "\n"},
    {"odd_count", "5 7 9", "5 7\n9 0\n9\n0\n5\n7\n"},
    {"empty", "", ""},
    {"first_zero", "0 1 2", ""},
    {"ctrl_z_ends_it", "1 2\x1A 3 4", "1 2\n1\n2\n"},
    // Numbers may spread over lines in any way, in any base read_int takes.
    {"spread_lines", "\t1\r\n\r\n2 $10\n\n%11\r\n", "1 2\n16 3\n16\n3\n1\n2\n"},
    {"wide_values", "4294967297 -2147483648 0", "1 -2147483648\n1\n-2147483648\n"},
    // Among successors of one element, the one of the oldest pair comes first.
    {"oldest_first", "1 2 1 3 1 4 0", "1 2\n1 3\n1 4\n1\n2\n3\n4\n"},
};

class Depsort : public InTempDir, public ::testing::WithParamInterface<TopoCase> {};

// depsort echoes the pairs, then prints an order.
TEST_P(Depsort, Order)
{
    write_file(dir + "/TOPO.DTA", GetParam().topo);
    RunResult r = run_program(DEPSORT_PATH, {.directory = dir});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, crlf(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(Topo, Depsort, ::testing::ValuesIn(topo_cases),
                         [](const ::testing::TestParamInfo<TopoCase>& info) { return std::string(info.param.name); });

// Without TOPO.DTA depsort stops with error 2.
TEST_F(DepsortPipe, NoTopoDtaStopsWith2)
{
    RunResult r = run_program(DEPSORT_PATH, {.directory = dir});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(is_report(report_around(r.output, ""), 2)) << r.output;
}

// On a word instead of a number depsort stops with error 106.
TEST_F(DepsortPipe, WordStopsWith106)
{
    struct {
        std::string topo, echoed;
    } cases[] = {{"1 x", ""}, {"1 2 3 4 5 x", "1 2\r\n3 4\r\n"}, {"1 2 x 4", "1 2\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topo);
        write_file(dir + "/TOPO.DTA", c.topo);
        RunResult r = run_program(DEPSORT_PATH, {.directory = dir});
        EXPECT_EQ(r.exit_code, 106);
        EXPECT_TRUE(is_report(report_around(r.output, c.echoed), 106)) << r.output;
    }
}

// Every pair, even a repeated one, takes a trailer on the heap; two million
// of them do not fit in 32 MiB of address space.
TEST_F(DepsortPipe, NoMemoryStopsWith203)
{
    SKIP_WITHOUT_ADDRESS_SPACE_LIMITS();
    std::string topo;
    for (int i = 0; i < 2'000'000; ++i) topo += "1 2 ";
    write_file(dir + "/TOPO.DTA", topo);
    RunResult r = run_program(DEPSORT_PATH, {.directory = dir, .limits = {{RLIMIT_AS, 32u << 20}}});
    EXPECT_EQ(r.exit_code, 203);
    EXPECT_EQ(r.output.rfind("1 2\r\n1 2\r\n", 0), 0u);
    EXPECT_NE(r.output.find("Runtime error 203 at $"), std::string::npos);
}

// depsort cannot open a TOPO.DTA held by another process.
TEST_F(DepsortPipe, HeldFileRefused)
{
    SKIP_WITHOUT_LOCKS_THE_PROGRAMS_SEE();
    const std::string path = dir + "/TOPO.DTA";
    write_file(path, "1 2 0");
    RunResult r = run_program(DEPSORT_PATH, {.directory = dir, .held_file = path});
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_TRUE(is_report(report_around(r.output, ""), 5)) << r.output;
}

}  // namespace
