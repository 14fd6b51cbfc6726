/*
 * Turns code addresses of the running program into routine names and source places. The
 * constructor works out how far the loaded image lies from the base its file prefers, and lookups
 * subtract that distance before asking the back-trace library.
 */
#include "windows/code_places_windows.hpp"

#include <windows.h>

#include <cstring>

namespace conrt::platform {

namespace {

// The base the program's file prefers, from its headers; none when they
// cannot be read.
std::uintptr_t preferred_base(const char* path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    unsigned char head[4096];
    DWORD got = 0;
    if (!ReadFile(file, head, sizeof head, &got, nullptr)) got = 0;
    CloseHandle(file);
    IMAGE_DOS_HEADER dos;
    if (got < sizeof dos) return 0;
    std::memcpy(&dos, head, sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    // The sign test is needed: an offset of -10 plus the 264 header bytes gives 254, which would
    // pass the length test.
    if (dos.e_lfanew < 0 || got < dos.e_lfanew + sizeof nt) return 0;
    std::memcpy(&nt, head + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE) return 0;
    return static_cast<std::uintptr_t>(nt.OptionalHeader.ImageBase);
}

}  // namespace

CodePlaces::CodePlaces()
{
    // The library opens the file by a path in the ANSI code page.
    path_.resize(MAX_PATH);
    DWORD length = GetModuleFileNameA(nullptr, path_.data(), MAX_PATH);
    if (length == 0 || length == MAX_PATH) return;
    path_.resize(length);
    // Read from the file, since the loader overwrites ImageBase in memory with the actual address.
    std::uintptr_t base = preferred_base(path_.c_str());
    if (base == 0) return;
    auto image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS64*>(image + dos.e_lfanew);
    image_start_ = reinterpret_cast<std::uintptr_t>(image);
    image_end_ = image_start_ + nt.OptionalHeader.SizeOfImage;
    // Loaded at 0x7FF600000000 with base 0x140000000, this is 0x7FF4C0000000, so pc 0x7FF600001000
    // becomes 0x140001000.
    relocation_ = image_start_ - base;
    state_ = backtrace_create_state(path_.c_str(), 0, ignore_backtrace_error, nullptr);
}

std::vector<CodePlace> CodePlaces::at(std::uintptr_t pc) const
{
    // After an early return in the constructor both bounds are 0, so every pc stops here and the
    // null state_ is not used.
    if (pc < image_start_ || pc >= image_end_) return {CodePlace{}};
    return backtrace_places(state_, pc - relocation_);
}

}  // namespace conrt::platform
