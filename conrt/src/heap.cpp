// The heap of the programs: every new and delete comes here. A request the
// heap cannot meet stops the program with run-time error 203, and freeing a
// block that this heap did not hand out stops it with 204.
//
// The report of a stop finds the memory it needs in what the platform layer
// held back from the start and gives back when the report begins.
//
// Each block carries a header in front of it holding a mark made from the
// block's own address; a block freed once loses its mark, so freeing it
// again is caught too.
//
// Built with CONRT_FAILING_HEAP (the test copies of the programs), the heap
// refuses its k-th request, as an exhausted heap would, when the environment
// variable CONRT_FAIL_ALLOCATION is k, and says so on standard error, so
// that a test knows the run made k requests. A normal build has neither the
// count nor the check.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <conrt/errors.hpp>
#include <conrt/program.hpp>

#include "program_state.hpp"

namespace {

struct alignas(16) Header {
    std::uintptr_t mark;
};

constexpr std::uintptr_t mark_key = 0x5AFE'B10C'C0DE'F00Du;

std::uintptr_t mark_of(const Header* h) { return reinterpret_cast<std::uintptr_t>(h) ^ mark_key; }

#ifdef CONRT_FAILING_HEAP
// While a stop is being reported, the memory held back for the report has
// been given back and a real heap has room again; so the test copy names the
// report's k-th request as refused but lets it through, and the test still
// sees that the report was whole.
Header* allocate(std::size_t size)
{
    static unsigned long count = 0;
    static const char* const setting = std::getenv("CONRT_FAIL_ALLOCATION");
    static const unsigned long fail_at = setting != nullptr ? std::strtoul(setting, nullptr, 10) : 0;
    if (fail_at != 0 && ++count == fail_at) {
        std::fputs("allocation refused\n", stderr);
        if (!conrt::stop_under_way()) return nullptr;
    }
    return static_cast<Header*>(std::malloc(sizeof(Header) + size));
}
#else
Header* allocate(std::size_t size) { return static_cast<Header*>(std::malloc(sizeof(Header) + size)); }
#endif

[[noreturn, gnu::cold, gnu::noinline]] void after_refusal() { conrt::run_error(conrt::heap_overflow); }

void* take_block(std::size_t size)
{
    Header* h = allocate(size);
    if (h == nullptr) after_refusal();
    h->mark = mark_of(h);
    return h + 1;
}

void give_back(void* p)
{
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->mark != mark_of(h)) conrt::run_error(conrt::invalid_pointer);
    h->mark = 0;
    std::free(h);
}

}  // namespace

void* operator new(std::size_t size) { return take_block(size); }
void* operator new[](std::size_t size) { return take_block(size); }
void operator delete(void* p) noexcept { give_back(p); }
void operator delete[](void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t) noexcept { give_back(p); }
