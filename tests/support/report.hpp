// The run-time error report as a program writes it: "Runtime error N at "
// and an address, one back-trace line per caller of two blanks and an
// address with an optional routine and position, and an empty line. The
// addresses vary from build to build, so a report is recognised by its
// layout.
#pragma once

#include <string>

namespace testing_support {

// An address of a report ("$" and 16 upper-case hexadecimal digits), as a
// regular expression.
inline const std::string report_address = "\\$[0-9A-F]{16}";

// True when `text` is the whole report of run-time error `number`.
bool is_report(const std::string& text, int number);

// On a pipe the program's output and the report each pass on full 256-byte
// buffers only. So after the output's full buffers come the report's full
// buffers, then the rest of the output, then the rest of the report; a
// report shorter than one buffer follows the output directly. The report,
// when `all` is the program's output `printed` with a report around its
// rest; else "".
std::string report_around(const std::string& all, const std::string& printed);

}  // namespace testing_support
