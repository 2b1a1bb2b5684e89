#pragma once
// Reading and writing whole files and their lines, as the tests check what the game wrote.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test {

/// The whole file, byte for byte ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);
/// Writes `text` as the whole file, making the folders on its way; throws when it cannot.
void WriteFile(const std::filesystem::path& path, std::string_view text);
/// The file's lines without their line ends (none when it cannot be read).
std::vector<std::string> ReadLines(const std::filesystem::path& path);
/// The temporaries a save of `file` makes beside it ("NAME.XXXXXXXX.tmp", and an older run's "NAME.tmp")
/// that are there now.
std::vector<std::filesystem::path> TemporariesOf(const std::filesystem::path& file);
/// How many times `piece` stands in `text`, not overlapping.
std::size_t CountOf(std::string_view text, std::string_view piece);

}  // namespace platform::test
