#include "tests/support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/files.h"

namespace support {

TempDir::TempDir(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("unchained-" + name + "-" + std::to_string(getpid()))) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

ProcessResult Shell(const std::string& command, const std::filesystem::path& dir) {
  const int status =
      std::system(("cd " + Quote(dir) + " && " + command + " >out.txt 2>err.txt").c_str());
  ProcessResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(dir / "out.txt");
  result.err = ReadFile(dir / "err.txt");
  return result;
}

ProcessResult RunProgramProcess(const std::string& program, const std::filesystem::path& dir,
                                const std::map<std::string, std::string>& env) {
  std::string command = "env UNCHAINED_FRONTEND=headless";
  for (const auto& [name, value] : env) command += " " + name + "='" + value + "'";
  return Shell(command + " " + Quote(std::string(UNCHAINED_BIN_DIR) + "/" + program), dir);
}

}  // namespace support
