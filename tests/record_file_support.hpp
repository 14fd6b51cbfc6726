// What the tests of runmerge share: a fresh current directory per test, key
// files in their on-disk form, and running a piece of the program in a child
// process as a whole program runs, to see what it prints and how it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.hpp"

namespace testing_support {

using Keys = std::vector<std::int32_t>;

// Each test runs in a fresh empty directory of its own, made the current
// directory, since the program's files are named relative to it.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;

private:
    std::string previous;
};

// The bytes of a record file holding `keys`: 4 bytes each, least significant first.
std::string key_bytes(const Keys& keys);
// The keys of a record file; a partial record at the end is dropped.
Keys keys_of(const std::string& path);
void write_keys(const std::string& path, const Keys& keys);

struct ChildResult {
    int exit_code = -1;  // -1 when ended by a signal
    std::string output;  // standard output, byte for byte
};

// Runs `body` in a child process between start(Mode::plain) and
// end_program(), in the current directory and under `limits`, with standard
// output captured.
ChildResult run_as_program(const std::function<void()>& body, const std::vector<Limit>& limits = {});

}  // namespace testing_support
