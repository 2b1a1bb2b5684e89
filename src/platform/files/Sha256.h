#pragma once
// Sha256: the SHA-256 digest (FIPS 180-4) of bytes given in pieces, for naming what a file holds: two files
// with one digest hold the same bytes, whoever made them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

class Sha256 {
public:
    Sha256();
    /// Adds `size` more bytes.
    void Add(const void* data, std::size_t size);
    /// The digest of everything added, as 64 lower-case hex digits; the object is spent after it.
    std::string Hex();

    /// The digest of a whole file; empty when it cannot be read.
    static std::string OfFile(const std::filesystem::path& path);
    /// The digest of a text.
    static std::string Of(const std::string& text);

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state;
    std::array<std::uint8_t, 64> pending{};
    std::size_t pendingSize = 0;
    std::uint64_t total = 0;  // bytes added
};

}  // namespace platform
