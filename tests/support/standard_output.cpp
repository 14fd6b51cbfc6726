#include "standard_output.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#include <conrt/program.hpp>

#include "child_program.hpp"
#include "streams.hpp"
#include "test_files.hpp"

namespace testing_support {

namespace {

// The runtime's output stream is bound to standard output when the program
// starts. On Linux that is descriptor 1, so moving the descriptor moves the
// stream; on Windows it is the system's handle behind descriptor 1, so the
// stream is bound anew to the one the descriptor now has.
void follow_descriptor_1()
{
#ifdef _WIN32
    conrt::output_stream.handle = _get_osfhandle(1);
#endif
}

}  // namespace

void PlainModeProcedures::SetUp()
{
    start_as_program();
    conrt::start(conrt::Mode::plain);
}

std::string output_of(const std::function<void()>& write)
{
    TempDir dir;
    std::string path = dir.path() + "/out";
    std::fflush(stdout);
    int saved = dup(1);
    FILE* f = std::fopen(path.c_str(), "w");
    dup2(fileno(f), 1);
    follow_descriptor_1();
    write();
    conrt::pass_on_rest(conrt::output_stream);
    dup2(saved, 1);
    follow_descriptor_1();
    close(saved);
    std::fclose(f);
    return read_file(path);
}

void output_to_standard_error()
{
    dup2(2, 1);
    follow_descriptor_1();
}

}  // namespace testing_support
