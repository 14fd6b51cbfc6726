// The heap of the programs: every new and delete comes here. A request the
// heap cannot meet stops the program with run-time error 203, and freeing a
// block that this heap did not hand out stops it with 204. The nothrow
// forms of new give a null pointer instead of the stop, as the C++ library
// promises.
//
// The report of a stop finds the memory it needs in what the platform layer
// held back from the start and gives back when the report begins.
//
// Each block carries a header in front of it holding a mark made from the
// block's own address; a block freed once loses its mark, so freeing it
// again is caught too. A block that must lie at a stricter alignment than
// the C library's heap gives is moved up within a larger one, so the
// header also holds where that one starts.
//
// Built with CONRT_FAILING_HEAP (the test copies of the programs), the heap
// refuses its k-th request, as an exhausted heap would, when the environment
// variable CONRT_FAIL_ALLOCATION is k, and says so on standard error, so
// that a test knows the run made k requests. A normal build has neither the
// count nor the check.

#include <algorithm>
#include <cstddef>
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
    void* start;  // what the C library's heap gave
};

constexpr std::uintptr_t mark_key = 0x5AFE'B10C'C0DE'F00Du;

std::uintptr_t mark_of(const Header* h) { return reinterpret_cast<std::uintptr_t>(h) ^ mark_key; }

#ifdef CONRT_FAILING_HEAP
// While a stop is being reported, the memory held back for the report has
// been given back and a real heap has room again; so the test copy names the
// report's k-th request as refused but lets it through, and the test still
// sees that the report was whole.
void* allocate(std::size_t size)
{
    static unsigned long count = 0;
    static const char* const setting = std::getenv("CONRT_FAIL_ALLOCATION");
    static const unsigned long fail_at = setting != nullptr ? std::strtoul(setting, nullptr, 10) : 0;
    if (fail_at != 0 && ++count == fail_at) {
        std::fputs("allocation refused\n", stderr);
        if (!conrt::stop_under_way()) return nullptr;
    }
    return std::malloc(size);
}
#else
void* allocate(std::size_t size) { return std::malloc(size); }
#endif

// The C library's blocks are aligned for every standard type, so the
// address after a header at a block's start is aligned to the lesser of that
// and the header's size; from there a block moves up to its own alignment
// by at most the difference.
constexpr std::size_t after_header_alignment = std::min(alignof(std::max_align_t), sizeof(Header));

// A block of `size` bytes at a multiple of `alignment` (a power of two), or
// nullptr when the heap cannot supply one.
void* block_or_null(std::size_t size, std::size_t alignment)
{
    alignment = std::max(alignment, alignof(Header));
    const std::size_t extra = sizeof(Header) + alignment - after_header_alignment;
    if (size > SIZE_MAX - extra) return nullptr;
    void* start = allocate(size + extra);
    if (start == nullptr) return nullptr;
    std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) + sizeof(Header);
    Header* h = reinterpret_cast<Header*>((first + alignment - 1) & ~(alignment - 1)) - 1;
    h->mark = mark_of(h);
    h->start = start;
    return h + 1;
}

[[noreturn, gnu::cold, gnu::noinline]] void after_refusal(const void* return_address)
{
    conrt::stop_with_error(conrt::heap_overflow, reinterpret_cast<std::uintptr_t>(return_address), false);
}

// A refusal is reported where the program asked for the block, right after
// its call of new: the return address of the operator new it called. So
// this is inlined into each of them, where __builtin_return_address(0)
// gives that address; it is taken only on a refusal, as in a web page each
// taking of it costs a stack trace of the JavaScript engine.
[[gnu::always_inline]] inline void* take_block(std::size_t size, std::size_t alignment)
{
    void* p = block_or_null(size, alignment);
    if (p == nullptr) after_refusal(__builtin_return_address(0));
    return p;
}

void give_back(void* p)
{
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->mark != mark_of(h)) conrt::run_error(conrt::invalid_pointer);
    h->mark = 0;
    std::free(h->start);
}

constexpr std::size_t default_alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

std::size_t in_bytes(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

void* operator new(std::size_t size) { return take_block(size, default_alignment); }
void* operator new[](std::size_t size) { return take_block(size, default_alignment); }
void* operator new(std::size_t size, std::align_val_t a) { return take_block(size, in_bytes(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return take_block(size, in_bytes(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return block_or_null(size, default_alignment); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return block_or_null(size, default_alignment);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return block_or_null(size, in_bytes(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return block_or_null(size, in_bytes(a));
}

void operator delete(void* p) noexcept { give_back(p); }
void operator delete[](void* p) noexcept { give_back(p); }
void operator delete(void* p, std::size_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give_back(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { give_back(p); }
