// The tables on the programs' pages that show what a program's output
// leaves out of its algorithm: the postfix form of exprval's lines, the runs
// of each of runmerge's passes, the depth of each of deeprec's calls,
// depsort's leaders before its first element is printed. Each
// table follows a line `<!-- state: NAME -->` on its page, and the test
// makes it anew, header and all, from the program's own procedures: a table
// that differs from what they compute, by one cell, fails.

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_program.hpp"
#include "deeprec.hpp"
#include "depsort.hpp"
#include "exprval.hpp"
#include "record_files.hpp"
#include "runmerge.hpp"
#include "standard_output.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const fs::path source_dir = CONRT_SOURCE_DIR;

std::string page(const std::string& name) { return read_file((source_dir / "docs" / (name + ".md")).string()); }

// The lines beginning with "|" right after the page's line
// `<!-- state: MARKER -->`, each ended by "\n"; empty when there is no such
// line.
std::string table_on_page(const std::string& text, const std::string& marker)
{
    const std::string line = "<!-- state: " + marker + " -->\n";
    std::size_t at = text.find(line);
    if (at == std::string::npos) return "";
    std::istringstream in(text.substr(at + line.size()));
    std::string table;
    for (std::string row; std::getline(in, row) && !row.empty() && row[0] == '|';) table += row + "\n";
    return table;
}

std::string row(const std::vector<std::string>& cells)
{
    std::string text = "|";
    for (const std::string& cell : cells) text += " " + cell + " |";
    return text + "\n";
}

std::string code(const std::string& text) { return "`" + text + "`"; }

// --- exprval ---------------------------------------------------------------

// The lines the page's transcript gives the program, from its command
// `printf '...' | ./build/exprval/exprval`, without the empty last one.
std::vector<std::string> exprval_sample_lines(const std::string& text)
{
    std::smatch m;
    std::vector<std::string> lines;
    if (!std::regex_search(text, m, std::regex(R"(printf '([^']*)' \| \./build/exprval/exprval)"))) return lines;
    std::string all = m[1];
    for (std::size_t at = 0, end; (end = all.find("\\n", at)) != std::string::npos; at = end + 2) {
        if (end > at) lines.push_back(all.substr(at, end - at));
    }
    return lines;
}

// The postfix list as words, an operand as its number and an operator as
// + - * /; the list is taken apart and destroyed.
std::string words_of(exprval::PSEZNAM list)
{
    std::string words;
    conrt::BYTE P;
    conrt::LONGINT H;
    while (list->PRVEK != nullptr) {
        list->ODSTRAN(P, H);
        if (!words.empty()) words += ' ';
        if (P == exprval::OPERAND) {
            words += std::to_string(H);
        } else if (P == exprval::OPERATOR_ && H >= exprval::PLUS && H <= exprval::DELENO) {
            words += "?+-*/"[H];
        } else {
            words += "?";
        }
    }
    list->DONE();
    return words;
}

std::string exprval_table(const std::vector<std::string>& lines)
{
    std::string table = row({"line", "postfix (`RPZ`)", "value (`VYCISLI`)"}) + "|---|---|---:|\n";
    for (const std::string& line : lines) {
        exprval::PSEZNAM postfix = exprval::RPZ(line);
        if (postfix == nullptr) {
            table += row({code(line), "none", "`chybny vyraz`"});
            continue;
        }
        conrt::LONGINT value = exprval::VYCISLI(postfix);
        postfix->DONE();
        table += row({code(line), code(words_of(exprval::RPZ(line))), std::to_string(value)});
    }
    return table;
}

// exprval's postfix form of the sample lines.
TEST(DocsState, ExprvalPostfixForms)
{
    const std::string text = page("exprval");
    const std::vector<std::string> lines = exprval_sample_lines(text);
    ASSERT_GE(lines.size(), 5u) << "the transcript's printf of sample lines";
    EXPECT_EQ(table_on_page(text, "exprval postfix"), exprval_table(lines));
}

// --- deeprec ---------------------------------------------------------------

// One call of A as its trace line shows it, with its depth (1 for the
// outermost call) and the value it returned.
struct Call {
    conrt::LONGINT m, n;
    int depth;
    conrt::LONGINT value;
};

// Follows A's trace, one line "m=M n=N" per call, by the definition: the
// call at `depth` is the next line, and the calls it makes follow it one
// deeper. A line that is not the call the definition makes next fails.
class TraceReader {
public:
    explicit TraceReader(const std::string& trace) : in(trace) {}

    conrt::LONGINT call(conrt::LONGINT m, conrt::LONGINT n, int depth)
    {
        std::string line;
        std::getline(in, line);
        const std::string expected = "m=" + std::to_string(m) + " n=" + std::to_string(n) + "\r";
        EXPECT_EQ(line, expected) << "call " << calls.size() + 1;
        if (line != expected) return 0;
        std::size_t index = calls.size();
        calls.push_back({m, n, depth, 0});
        conrt::LONGINT value;
        if (m == 0) {
            value = n + 1;
        } else if (n == 0) {
            value = call(m - 1, 1, depth + 1);
        } else {
            value = call(m - 1, call(m, n - 1, depth + 1), depth + 1);
        }
        calls[index].value = value;
        return value;
    }

    bool at_end() { return in.peek() == std::char_traits<char>::eof(); }

    std::vector<Call> calls;

private:
    std::istringstream in;
};

using DocsStateRun = PlainModeProcedures;

TEST_F(DocsStateRun, DeeprecCallsByDepth)
{
    conrt::LONGINT value = 0;
    const std::string trace = output_of([&] { value = deeprec::A(2, 1); });
    TraceReader reader(trace);
    EXPECT_EQ(reader.call(2, 1, 1), value);
    EXPECT_TRUE(reader.at_end()) << "no call beyond the definition's";

    std::string table = row({"call", "depth", "as the trace shows it, by depth", "returns"}) + "|---:|---:|---|---:|\n";
    int number = 0;
    for (const Call& c : reader.calls) {
        std::string indent;
        for (int d = 1; d < c.depth; ++d) indent += "· ";
        table +=
            row({std::to_string(++number), std::to_string(c.depth),
                 indent + code("m=" + std::to_string(c.m) + " n=" + std::to_string(c.n)), std::to_string(c.value)});
    }
    EXPECT_EQ(table_on_page(page("deeprec"), "deeprec A(2, 1)"), table);
}

// --- runmerge --------------------------------------------------------------

// The keys of a file, its runs parted by " / ".
std::string runs_of(const Keys& keys)
{
    std::string text;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text += keys[i] < keys[i - 1] ? " / " : " ";
        text += std::to_string(keys[i]);
    }
    return text;
}

int count_runs(const Keys& keys)
{
    int runs = keys.empty() ? 0 : 1;
    for (std::size_t i = 1; i < keys.size(); ++i) runs += keys[i] < keys[i - 1];
    return runs;
}

class DocsStateFiles : public InTempDir {};

// runmerge's runs of each pass.
TEST_F(DocsStateFiles, RunmergeRunsByPass)
{
    // The program's own 21 keys, drawn as it draws them.
    ChildResult made = run_as_program([] {
        runmerge::C.ASSIGN(runmerge::JMENO);
        runmerge::VYTVORSOUBOR(runmerge::C, 21);
    });
    ASSERT_EQ(made.exit_code, 0);
    const Keys start = keys_of("data.dta");
    ASSERT_EQ(start.size(), 21u);

    std::string table = row({"pass", "`data.111` after `DISTRIBUCE`", "`data.222` after `DISTRIBUCE`",
                             "`data.dta` after `SLUCOVANI`", "runs (`L`)"}) +
                        "|---:|---|---|---|---:|\n";
    table += row({"start", "", "", runs_of(start), std::to_string(count_runs(start))});
    runmerge::C.ASSIGN(runmerge::JMENO);
    runmerge::RunMergeFrame frame;
    int pass = 0;
    conrt::LONGINT L;
    do {
        L = frame.pass();
        runmerge::C.CLOSE();
        frame.close_work_files();
        const Keys dta = keys_of("data.dta");
        EXPECT_EQ(count_runs(dta), L);
        table += row({std::to_string(++pass), runs_of(keys_of("data.111")), runs_of(keys_of("data.222")), runs_of(dta),
                      std::to_string(L)});
    } while (L != 1 && pass < 30);
    EXPECT_EQ(table_on_page(page("runmerge"), "runmerge passes"), table);
}

// --- depsort --------------------------------------------------------------

// The leader list as the main block leaves it after reading the sample's
// pairs, before the ready stack is built: the main block's reading, without
// its echo, through the program's L, and its records freed afterwards.
std::string depsort_leaders(const std::string& sample)
{
    using namespace depsort;
    CELO = new HLAVNI;
    ZAVER = CELO;
    Z = 0;
    conrt::assign(F, (source_dir / "docs" / "samples" / sample).string());
    conrt::reset(F);
    X = conrt::read_int(F);
    while (X != 0) {
        Y = conrt::read_int(F);
        P = L(X);
        Q = L(Y);
        T = new POMOCNY;
        T->ID = Q;
        T->DALSI = P->UPOM;
        P->UPOM = T;
        Q->POCET = Q->POCET + 1;
        X = conrt::read_int(F);
    }
    conrt::close(F);

    std::string table = row({"leader (`KLIC`)", "predecessors (`POCET`)", "successors (`UPOM`, newest pair first)"}) +
                        "|---:|---:|---|\n";
    int leaders = 0;
    for (P = CELO; P != ZAVER; P = P->DALSI) {
        std::string successors;
        for (T = P->UPOM; T != nullptr; T = T->DALSI) {
            if (!successors.empty()) successors += ' ';
            successors += std::to_string(T->ID->KLIC);
        }
        table += row({std::to_string(P->KLIC), std::to_string(P->POCET), successors});
        ++leaders;
    }
    // Freed once the table is made: a trailer may lead to a leader earlier
    // in the list.
    while (CELO != ZAVER) {
        while (CELO->UPOM != nullptr) {
            T = CELO->UPOM;
            CELO->UPOM = T->DALSI;
            delete T;
        }
        P = CELO->DALSI;
        delete CELO;
        CELO = P;
    }
    delete ZAVER;
    EXPECT_EQ(Z, leaders) << "Z counts the distinct elements";
    return table;
}

// depsort's leaders before the output.
TEST_F(DocsStateRun, DepsortLeaders)
{
    const std::string text = page("depsort");
    for (const std::string sample : {"order.dta", "cycle.dta"}) {
        EXPECT_EQ(table_on_page(text, "depsort leaders of " + sample), depsort_leaders(sample)) << sample;
    }
}

}  // namespace
