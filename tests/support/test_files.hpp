// Files for the tests: a fresh temporary directory, and whole files read
// and written as bytes. Portable, so the unit tests built for Windows use
// them too.
#pragma once

#include <string>

namespace testing_support {

// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

// A fresh temporary directory, removed with all it holds when the test is
// done with it.
class TempDir {
public:
    TempDir() : path_(make_temp_dir()) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Text with CR LF line ends from lines given with "\n".
std::string crlf(const std::string& text);

}  // namespace testing_support
