// Finding and loading a BGI driver file: NAME.BGI in a directory, matched
// without regard to case, loaded as a shared object and asked for its table.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/bgi/driver_interface.h"

namespace platform::bgi {

// The file in `dir` whose name is `name` + ".BGI" ignoring case.
std::optional<std::filesystem::path> FindDriverFile(const std::filesystem::path& dir,
                                                    std::string_view name);

class DriverFile {
 public:
  DriverFile() = default;
  ~DriverFile() { Unload(); }
  DriverFile(const DriverFile&) = delete;
  DriverFile& operator=(const DriverFile&) = delete;

  // kGrOk, or kGrInvalidDriver for a file that is no driver of this library.
  int16_t Load(const std::filesystem::path& file, const BusCalls* bus);
  void Unload();

  const DriverOps* ops() const { return ops_; }

 private:
  void* handle_ = nullptr;
  const DriverOps* ops_ = nullptr;
};

}  // namespace platform::bgi
