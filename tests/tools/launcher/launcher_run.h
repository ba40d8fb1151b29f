// The launcher run headless for its tests: in a folder that holds its files
// and the input script s.script.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace launcher_test {

// The launcher's exit code, -1 when it did not exit; its standard error stays
// in dir/err.txt. `variables` are more NAME=VALUE settings for the run.
inline int RunLauncher(const std::filesystem::path& dir, const std::string& arguments,
                       const std::string& variables = "") {
  const std::string command =
      "cd '" + dir.string() + "' && env UNCHAINED_FRONTEND=headless UNCHAINED_SCRIPT=s.script " +
      variables + " '" + UNCHAINED_BIN_DIR + "/launcher' " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rows of a text capture.
inline std::vector<std::string> Rows(const std::filesystem::path& capture) {
  std::istringstream lines(support::ReadFile(capture));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

}  // namespace launcher_test
