// For the tests that call a program's procedures directly: the runtime
// started as the program starts it, what the procedures write to standard
// output through the runtime's output stream, and that output sent where a
// death test reads it.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// The fixture of such a test: the runtime started in plain mode, as the
// program starts it.
class PlainModeProcedures : public ::testing::Test {
protected:
    void SetUp() override;
};

// What `write` sends to standard output through the runtime's output
// stream, which is passed on before the capture ends.
std::string output_of(const std::function<void()>& write);

// In the child of a death test: the runtime's output goes to standard
// error, which the death test matches.
void output_to_standard_error();

}  // namespace testing_support

// The line end of the runtime's output as a death test matches it: on
// Windows GoogleTest reads the child's standard error in text mode, which
// makes each CR LF a LF.
#ifdef _WIN32
#define DEATH_TEST_LINE_END "\n"
#else
#define DEATH_TEST_LINE_END "\r\n"
#endif
