// The pages in docs/ against the built programs. A transcript on a page is a
// fenced block marked `console`: each line beginning with "$ " is a bash
// command a reader can type, the lines after it are what it prints. The
// test runs the commands of each block, in order, in one bash with pipefail
// in a fresh directory, and compares what each prints with the page. The
// commands name the programs as ./build/NAME/NAME (from the repository's
// top folder) or "$REPO/build/NAME/NAME" (from any folder, REPO being the
// repository's top folder); the test puts this build's programs there. A
// command must end with status 0, so a page that shows an error stop shows
// its exit code too (`; echo "exit code ${PIPESTATUS[0]}"`).
//
// The addresses of a run-time error report ($ and 16 hex digits) differ
// from build to build and are not compared; under wine the back-trace lines
// are not compared either, since the routines of a Windows program's
// back-trace are not those of the Linux one.
//
// Besides, every relative link in the README and the pages leads to a file
// of the repository, the runtime's page lists the run-time error numbers
// with the names errors.hpp gives them, and each program's page glosses its
// screen texts in English with texts the program writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "environment.hpp"
#include "report.hpp"
#include "run_program.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_program;

namespace {

const fs::path source_dir = CONRT_SOURCE_DIR;

// Every example program of the build and its path, from the build's list
// of them, a line NAME=PATH for each.
std::map<std::string, std::string> program_paths(std::string_view list)
{
    std::map<std::string, std::string> paths;
    while (!list.empty()) {
        std::string_view entry = list.substr(0, list.find('\n'));
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
        std::size_t equals = entry.find('=');
        paths.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    return paths;
}

const std::map<std::string, std::string> programs = program_paths(CONRT_PROGRAM_PATHS);

struct Command {
    std::string text;      // as on the page, without "$ "
    std::string expected;  // the lines after it, each ended by "\n"
};

struct Transcript {
    int line;  // of the opening fence, for the failure message
    std::vector<Command> commands;
};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<Transcript> transcripts(const std::string& page)
{
    std::vector<Transcript> found;
    std::vector<std::string> lines = lines_of(page);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```console") continue;
        Transcript t{static_cast<int>(i + 1), {}};
        for (++i; i < lines.size() && lines[i] != "```"; ++i) {
            if (lines[i].starts_with("$ ")) {
                t.commands.push_back({lines[i].substr(2), ""});
            } else if (!t.commands.empty()) {
                t.commands.back().expected += lines[i] + "\n";
            }
        }
        found.push_back(t);
    }
    return found;
}

std::string shell_word(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void replace_all(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

std::string with_these_programs(std::string command)
{
    for (const auto& [name, path] : programs) {
        replace_all(command, "\"$REPO/build/" + name + "/" + name + "\"", shell_word(path));
        replace_all(command, "./build/" + name + "/" + name, shell_word(path));
    }
    return command;
}

// What is compared of a command's output: its lines, each ended by "\n" (a
// last line without a line end shows on the page as a line of its own),
// with the report's addresses masked.
std::string comparable(const std::string& output)
{
    static const std::regex address(testing_support::report_address);
    std::string text;
    for (const std::string& line : lines_of(output)) {
        if (testing_support::under_wine && line.starts_with("  $")) continue;
        text += std::regex_replace(line, address, "$$…") + "\n";
    }
    return text;
}

std::vector<std::string> pages()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(source_dir / "docs")) {
        if (entry.path().extension() == ".md") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The pages that show transcripts; a page without one has nothing to run.
std::vector<std::string> pages_with_transcripts()
{
    std::vector<std::string> names;
    for (const std::string& page : pages()) {
        if (!transcripts(read_file((source_dir / "docs" / page).string())).empty()) names.push_back(page);
    }
    return names;
}

class Page : public testing::TestWithParam<std::string> {};

// A page's transcripts are what the programs print.
TEST_P(Page, Transcripts)
{
    const std::vector<Transcript> found = transcripts(read_file((source_dir / "docs" / GetParam()).string()));
    for (const Transcript& t : found) {
        SCOPED_TRACE(GetParam() + ":" + std::to_string(t.line));
        ASSERT_FALSE(t.commands.empty()) << "a transcript without a command checks nothing";
        testing_support::TempDir dir;
        const std::string outputs = dir.path() + "/outputs";
        const std::string work = dir.path() + "/work";
        fs::create_directory(outputs);
        fs::create_directory(work);

        // clang-format off
        std::string script = "set -o pipefail\n"
                             "export REPO=" + shell_word(source_dir.string()) + "\n"
                             "export TMPDIR=" + shell_word(dir.path()) + "\n";
        // clang-format on
        for (std::size_t c = 0; c < t.commands.size(); ++c) {
            const std::string out = shell_word(outputs + "/" + std::to_string(c));
            // clang-format off
            script += "{ " + with_these_programs(t.commands[c].text) + "\n} > " + out + "\n"
                      "echo $? > " + out + ".status\n";
            // clang-format on
        }
        testing_support::RunOptions options;
        options.arguments = {"-c", script};
        options.directory = work;
        ASSERT_EQ(run_program("/bin/bash", options).exit_code, 0);

        for (std::size_t c = 0; c < t.commands.size(); ++c) {
            const std::string out = outputs + "/" + std::to_string(c);
            SCOPED_TRACE("$ " + t.commands[c].text);
            EXPECT_EQ(read_file(out + ".status"), "0\n");
            EXPECT_EQ(comparable(read_file(out)), comparable(t.commands[c].expected));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, Page, testing::ValuesIn(pages_with_transcripts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(0, info.param.find('.'));
                         });

// Every relative link of the pages and the README leads to a file.
// Links in markdown, [text](target) and ![text](target), outside code.
TEST(DocsLinks, RelativeLinksLeadToFiles)
{
    static const std::regex link("!?\\[[^\\]]*\\]\\(([^)\\s]+)\\)");
    std::vector<fs::path> files = {source_dir / "README.md"};
    for (const std::string& page : pages()) files.push_back(source_dir / "docs" / page);
    for (const fs::path& file : files) {
        bool in_code = false;
        int number = 0;
        for (const std::string& line : lines_of(read_file(file.string()))) {
            ++number;
            if (line.starts_with("```")) in_code = !in_code;
            if (in_code) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m) {
                std::string target = (*m)[1];
                if (target.starts_with("http://") || target.starts_with("https://") || target.starts_with("#")) {
                    continue;
                }
                target = target.substr(0, target.find('#'));
                EXPECT_TRUE(fs::exists(file.parent_path() / target))
                    << file.filename().string() << ":" << number << ": " << target;
            }
        }
    }
}

// The numbers and their names, NAME = NUMBER, as errors.hpp declares them.
std::map<int, std::string> declared_numbers()
{
    static const std::regex enumerator("^\\s*([a-z_]+) = ([0-9]+),");
    std::map<int, std::string> numbers;
    std::smatch m;
    for (const std::string& line : lines_of(read_file((source_dir / "conrt/include/conrt/errors.hpp").string()))) {
        if (std::regex_search(line, m, enumerator)) numbers.emplace(std::stoi(m[2]), m[1]);
    }
    return numbers;
}

// The rows "| NUMBER | `NAME` | meaning |" of the runtime page's table.
std::map<int, std::string> documented_numbers()
{
    static const std::regex row("^\\| ([0-9]+) \\| `([a-z_]+)` \\| [^|]+ \\|$");
    std::map<int, std::string> numbers;
    std::smatch m;
    for (const std::string& line : lines_of(read_file((source_dir / "docs/runtime.md").string()))) {
        if (std::regex_match(line, m, row)) {
            EXPECT_TRUE(numbers.emplace(std::stoi(m[1]), m[2]).second) << "twice: " << line;
        }
    }
    return numbers;
}

// The runtime's page lists every error number of the header.
// The web pages take each number's meaning from that table, so a number
// missing there would show no meaning, and one the header lacks none
// that the runtime can stop with.
TEST(DocsErrorNumbers, AllOnRuntimePage)
{
    const std::map<int, std::string> declared = declared_numbers();
    ASSERT_GE(declared.size(), 30U) << "errors.hpp read as it is written";
    EXPECT_EQ(documented_numbers(), declared);
}

// A program's page has a table, after a line `<!-- gloss -->`, of the texts
// the program writes and what they say in English. A text in code marks in
// the first column is the program's own: it stands in its sources, so a
// text that the program changes leaves the table failing here.
TEST(DocsGloss, EachPageGlossesItsTexts)
{
    static const std::regex code("`([^`]+)`");
    for (const auto& [name, path] : programs) {
        SCOPED_TRACE(name);
        std::string sources;
        for (const auto& entry : fs::directory_iterator(source_dir / name)) {
            if (entry.path().extension() == ".cpp" || entry.path().extension() == ".hpp") {
                sources += read_file(entry.path().string());
            }
        }
        const std::string page = read_file((source_dir / "docs" / (name + ".md")).string());
        std::size_t at = page.find("<!-- gloss -->\n| text as shown | in English |\n|---|---|\n");
        ASSERT_NE(at, std::string::npos) << "docs/" << name << ".md: no table of the texts in English";
        std::istringstream rows(page.substr(page.find("|---|---|\n", at) + 10));
        int glossed = 0;
        for (std::string row; std::getline(rows, row) && row.starts_with("| ");) {
            const std::string shown = row.substr(2, row.find(" | ") - 2);
            for (std::sregex_iterator m(shown.begin(), shown.end(), code), end; m != end; ++m) {
                EXPECT_NE(sources.find((*m)[1]), std::string::npos) << "not the program's text: " << (*m)[1];
            }
            ++glossed;
        }
        EXPECT_GT(glossed, 0);
    }
}

}  // namespace
