// Reading and making files in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace support {

// The whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
// Writes (replaces) the file; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The corpus of other programs' GIF and FLI/FLC files with their references:
// UNCHAINED_TESTDATA when set, else ../shared/testdata beside the checkout; nothing
// when that folder is not there. Tests that need it skip with TestdataSkipReason().
std::optional<std::filesystem::path> TestdataDir();
std::string TestdataSkipReason();

}  // namespace support

// In a test body: `var` is the corpus's folder `sub`, or the test skips with
// the reason.
#define UNCHAINED_REQUIRE_TESTDATA(var, sub)                                        \
  const std::optional<std::filesystem::path> var##_corpus = support::TestdataDir(); \
  if (!var##_corpus) GTEST_SKIP() << support::TestdataSkipReason();                 \
  const std::filesystem::path var = *var##_corpus / (sub)
