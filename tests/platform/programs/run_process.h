// Runs one of the built programs as a process, headless, for end-to-end tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace platform::testing {

struct ProcessResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs build/bin/<program> in `dir` with the given environment additions (and
// UNCHAINED_FRONTEND=headless), collecting its output streams.
ProcessResult RunProgramProcess(const std::string& program, const std::filesystem::path& dir,
                                const std::map<std::string, std::string>& env);

std::string ReadFile(const std::filesystem::path& path);

// A fresh empty directory under the test temporary directory.
std::filesystem::path FreshDirectory(const std::string& name);

}  // namespace platform::testing
