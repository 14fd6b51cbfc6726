/*
 * Recognises a run-time error report by its layout, and takes a report out of the program output
 * it is mixed with. report_around only undoes the mixing by lengths and does not look at the
 * report's text, so its result still needs is_report.
 */
#include "report.hpp"

#include <regex>

namespace testing_support {

// Matched line by line: std::regex repeating a group recurses once per
// repetition, which a report of 257 callers takes past the stack of the
// sanitizer build.
bool is_report(const std::string& text, int number)
{
    const std::regex head("Runtime error " + std::to_string(number) + " at " + report_address);
    const std::regex trace_line("  " + report_address + "(  [^\r\n]+)?");
    std::size_t end = text.find("\r\n");
    if (end == std::string::npos || !std::regex_match(text.substr(0, end), head)) return false;
    int trace_lines = 0;
    for (std::size_t at = end + 2; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        // The empty line must follow at least one trace line and be the last thing in the text.
        if (end == at) return trace_lines > 0 && end + 2 == text.size();
        if (!std::regex_match(text.substr(at, end - at), trace_line)) return false;
        ++trace_lines;
    }
    return false;
}

std::string report_around(const std::string& all, const std::string& printed)
{
    // With 300 bytes printed and a report of 600, 256 bytes come first, then 512 of the report,
    // the remaining 44 printed, and the report's last 88.
    const std::size_t full = printed.size() / 256 * 256;
    const std::string rest = printed.substr(full);
    if (all.compare(0, full, printed, 0, full) != 0) return "";
    const std::string tail = all.substr(full);
    for (std::size_t first = 0; first + rest.size() <= tail.size(); first += 256) {
        if (tail.compare(first, rest.size(), rest) != 0) continue;
        std::string report = tail.substr(0, first) + tail.substr(first + rest.size());
        // Rejects a chance match of `rest` inside the report: the full buffers of the report found
        // must be exactly what stood before it.
        if (report.size() / 256 * 256 == first) return report;
    }
    return "";
}

}  // namespace testing_support
