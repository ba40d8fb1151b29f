#include "platform/bgi/driver_file.h"

#ifdef __EMSCRIPTEN__
#include <fstream>
#else
#include <dlfcn.h>
#endif

#include <string>
#include <system_error>

namespace platform::bgi {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> FindDriverFile(const std::filesystem::path& dir,
                                                    std::string_view name) {
  const std::string wanted = Upper(name) + ".BGI";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (Upper(entry.path().filename().string()) == wanted && entry.is_regular_file(error)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

#ifdef __EMSCRIPTEN__
// A web page cannot load a shared object: the driver is linked in, and the
// file (a stand-in of the same name) still has to be there, as on DOS.
extern "C" const DriverOps* UnchainedBgiDriver(const BusCalls* bus);

int16_t DriverFile::Load(const std::filesystem::path& file, const BusCalls* bus) {
  Unload();
  if (!std::ifstream(file)) return kGrInvalidDriver;
  const DriverOps* ops = UnchainedBgiDriver(bus);
  if (ops == nullptr || ops->magic != kDriverMagic || ops->version != kDriverVersion) {
    return kGrInvalidDriver;
  }
  ops_ = ops;
  return kGrOk;
}

void DriverFile::Unload() {
  handle_ = nullptr;  // nothing was loaded
  ops_ = nullptr;
}
#else
int16_t DriverFile::Load(const std::filesystem::path& file, const BusCalls* bus) {
  Unload();
  // A path with a slash, so dlopen takes the file itself and searches nothing.
  const std::filesystem::path absolute = std::filesystem::absolute(file);
  handle_ = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) return kGrInvalidDriver;
  void* symbol = dlsym(handle_, kDriverEntryName);
  const DriverOps* ops = nullptr;
  if (symbol != nullptr) ops = reinterpret_cast<DriverEntry>(symbol)(bus);
  if (ops == nullptr || ops->magic != kDriverMagic || ops->version != kDriverVersion) {
    Unload();
    return kGrInvalidDriver;
  }
  ops_ = ops;
  return kGrOk;
}

void DriverFile::Unload() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
  ops_ = nullptr;
}

#endif

}  // namespace platform::bgi
