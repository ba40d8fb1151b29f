// Reading and making files in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// Writes (replaces) the file; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace support
