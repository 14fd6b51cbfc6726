/*
 * Creates and removes temporary directories and moves whole files in and out of strings unchanged,
 * using binary mode so that no line end is translated.
 */
#include "test_files.hpp"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testing_support {

// The name is random; create_directory fails on one that exists, so a
// directory made by another test at the same time is never shared.
std::string make_temp_dir()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 draw(seed());
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "conrt-test-";
        // The 1 taken off leaves out the array's terminating null, so the index runs from 0 to 35.
        for (int i = 0; i < 12; ++i) name += letters[draw() % (sizeof letters - 1)];
        const std::filesystem::path dir = base / name;
        if (std::filesystem::create_directory(dir)) return dir.string();
    }
    throw std::runtime_error("no fresh temporary directory under " + base.string());
}

TempDir::~TempDir()
{
    // The error goes into a variable because an exception must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so callers cannot tell it from an
    // empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb"; a CR already there is kept, so text with CR LF would get a
        // second CR.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace testing_support
