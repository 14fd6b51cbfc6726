// What the tests of runmerge and depsort share: a fresh current directory
// per test, and key files in their on-disk form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.hpp"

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

}  // namespace testing_support
