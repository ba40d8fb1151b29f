// Running one of the built programs as a process, headless, for end-to-end
// tests, and the temporary directories such runs work in.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace support {

struct ProcessResult {
  int exit_code = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command in `dir`, its output streams through out.txt and err.txt
// there (which stay); the exit code is -1 when the command did not exit.
ProcessResult Shell(const std::string& command, const std::filesystem::path& dir);

// `path` in single quotes, for the shell.
std::string Quote(const std::filesystem::path& path);

// Runs build/bin/<program> in `dir` with the given environment additions (and
// UNCHAINED_FRONTEND=headless), collecting its output streams; they pass
// through out.txt and err.txt in `dir`, which stay there.
ProcessResult RunProgramProcess(const std::string& program, const std::filesystem::path& dir,
                                const std::map<std::string, std::string>& env);

// A fresh empty directory under the system's temporary directory, removed
// again when the test is done with it.
class TempDir {
 public:
  explicit TempDir(const std::string& name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace support
