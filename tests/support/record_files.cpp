/*
 * Moves each test into a directory of its own and back, and converts keys to and from bytes by
 * shifts, so that the file form does not depend on the machine's byte order.
 */
#include "record_files.hpp"

#include <filesystem>

namespace testing_support {

void InTempDir::SetUp()
{
    previous = std::filesystem::current_path().string();
    dir = make_temp_dir();
    std::filesystem::current_path(dir);
}

void InTempDir::TearDown()
{
    // The directory is left before it is removed, so the process never stands in a deleted one.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

std::string key_bytes(const Keys& keys)
{
    std::string bytes;
    for (std::int32_t k : keys) {
        auto u = static_cast<std::uint32_t>(k);
        // Key 258 gives the bytes 2, 1, 0, 0.
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
    }
    return bytes;
}

Keys keys_of(const std::string& path)
{
    std::string bytes = read_file(path);
    Keys keys;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t u = 0;
        // Without the cast a byte above 127 would be sign-extended and overwrite the higher bits.
        for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(b)]);
        keys.push_back(static_cast<std::int32_t>(u));
    }
    return keys;
}

void write_keys(const std::string& path, const Keys& keys) { write_file(path, key_bytes(keys)); }

}  // namespace testing_support
