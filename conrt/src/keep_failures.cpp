/*
 * Counts nested KeepFailures objects; when the outermost ends, a code still in failure_code goes
 * to stop_at_failure, unless take_failure cleared it.
 */
#include <conrt/keep_failures.hpp>

#include "streams.hpp"

namespace conrt {

KeepFailures::KeepFailures() { ++failures_kept; }

KeepFailures::~KeepFailures()
{
    if (--failures_kept == 0 && failure_code != 0) stop_at_failure(kept_failure_address);
}

std::uint16_t take_failure()
{
    const std::uint16_t code = failure_code;
    failure_code = 0;
    kept_failure_address = nullptr;
    return code;
}

}  // namespace conrt
