// The heap of the programs: every new and delete comes here. A request the
// heap cannot meet stops the program with run-time error 203, and freeing a
// block that this heap did not hand out stops it with 204.
//
// The run-time error report needs a little heap for its text. A block held
// back from the start is given up when the heap runs dry, so that a program
// that used the heap up in small blocks still gets its report of 203.
//
// Each block carries a header in front of it holding a mark made from the
// block's own address; a block freed once loses its mark, so freeing it
// again is caught too.

#include <cstdint>
#include <cstdlib>
#include <new>

#include <conrt/program.hpp>

namespace {

struct alignas(16) Header {
    std::uintptr_t mark;
};

constexpr std::uintptr_t mark_key = 0x5AFE'B10C'C0DE'F00Du;

std::uintptr_t mark_of(const Header* h) { return reinterpret_cast<std::uintptr_t>(h) ^ mark_key; }

void* reserve = std::malloc(64 * 1024);

void* take_block(std::size_t size)
{
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (h == nullptr) {
        std::free(reserve);
        reserve = nullptr;
        conrt::run_error(203);
    }
    h->mark = mark_of(h);
    return h + 1;
}

void give_back(void* p)
{
    if (p == nullptr) return;
    Header* h = static_cast<Header*>(p) - 1;
    if (h->mark != mark_of(h)) conrt::run_error(204);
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
