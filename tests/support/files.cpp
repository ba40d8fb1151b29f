#include "tests/support/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace support {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::optional<std::filesystem::path> TestdataDir() {
  const char* set = std::getenv("UNCHAINED_TESTDATA");
  const std::filesystem::path dir = set != nullptr && *set != '\0' ? set : UNCHAINED_TESTDATA_DIR;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return std::nullopt;
  return dir;
}

std::string TestdataSkipReason() {
  return "no test corpus: set UNCHAINED_TESTDATA to a folder of gif/ and fli/ test files";
}

}  // namespace support
