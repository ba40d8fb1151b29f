// int 21h file functions: 3Ch create, 3Dh open, 3Eh close, 3Fh read, 40h write,
// 42h seek, by handle, on host files below the current directory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/core/machine.h"
#include "platform/dos/dos.h"

namespace platform {
namespace {

constexpr size_t kMaxPath = 128;  // longest name DOS takes, terminator included
constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";

void Fail(Registers& regs, uint16_t error) {
  regs.ax = error;
  regs.set_carry(true);
}

void Succeed(Registers& regs, uint16_t ax) {
  regs.ax = ax;
  regs.set_carry(false);
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// A DOS 8.3 name: a base of 1-8 characters, optionally a dot and 0-3 more,
// none of them a control character, a space or a reserved character.
bool ValidName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (std::string_view part : {base, ext}) {
    for (char ch : part) {
      const auto c = static_cast<unsigned char>(ch);
      if (c <= ' ' || kForbidden.find(ch) != std::string_view::npos) return false;
    }
  }
  return true;
}

// The entry of `dir` whose name is `dos_name` ignoring case; the first in
// byte order when the host has several.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dir,
                                               const std::string& dos_name) {
  std::error_code ec;
  std::optional<std::string> best;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string host = entry.path().filename().string();
    if (UpperCase(host) != dos_name) continue;
    if (!best || host < *best) best = host;
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

}  // namespace

std::string Dos::NameAt(FarPtr at) const {
  std::string name;
  for (size_t i = 0; i < kMaxPath; ++i, at += 1) {
    const auto c = static_cast<char>(machine_.memory().Read(at.linear()));
    if (c == '\0') return name;
    name.push_back(c);
  }
  return {};  // no terminator within reach: no valid path
}

std::optional<std::filesystem::path> Dos::Resolve(const std::string& name, bool allow_new,
                                                  uint16_t& error) const {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (Upper(rest[0]) != 'C') {
      error = kDosPathNotFound;
      return std::nullopt;
    }
    rest.remove_prefix(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
      parts.emplace_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<std::filesystem::path> dirs{root_};
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string& part = parts[i];
    if (!last) {
      if (part == ".") continue;
      if (part == "..") {
        if (dirs.size() == 1) {  // above the current directory
          error = kDosPathNotFound;
          return std::nullopt;
        }
        dirs.pop_back();
        continue;
      }
    }
    if (!ValidName(part)) {
      error = last && !part.empty() ? kDosFileNotFound : kDosPathNotFound;
      return std::nullopt;
    }
    const auto found = FindEntry(dirs.back(), UpperCase(part));
    std::error_code ec;
    if (!last) {
      if (!found || !std::filesystem::is_directory(*found, ec)) {
        error = kDosPathNotFound;
        return std::nullopt;
      }
      dirs.push_back(*found);
      continue;
    }
    if (found) {
      if (std::filesystem::is_directory(*found, ec)) {
        error = kDosAccessDenied;
        return std::nullopt;
      }
      return found;
    }
    if (!allow_new) {
      error = kDosFileNotFound;
      return std::nullopt;
    }
    return dirs.back() / UpperCase(part);
  }
  error = kDosPathNotFound;
  return std::nullopt;
}

int Dos::FreeHandle() const {
  for (int i = 0; i < kDosMaxHandles; ++i) {
    if (handles_[i].kind == Kind::kFree) return i;
  }
  return -1;
}

Dos::Handle* Dos::Valid(uint16_t handle) {
  if (handle >= kDosMaxHandles || handles_[handle].kind == Kind::kFree) return nullptr;
  return &handles_[handle];
}

void Dos::Create(Registers& regs) {
  const int handle = FreeHandle();
  if (handle < 0) return Fail(regs, kDosTooManyOpenFiles);
  uint16_t error = 0;
  const auto path = Resolve(NameAt(FarPtr{regs.ds, regs.dx}), true, error);
  if (!path) return Fail(regs, error);
  auto file = std::make_unique<File>();
  file->stream.open(*path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file->stream.is_open()) return Fail(regs, kDosAccessDenied);
  file->path = *path;
  file->can_read = file->can_write = true;
  handles_[handle].kind = Kind::kFile;
  handles_[handle].file = std::move(file);
  Succeed(regs, static_cast<uint16_t>(handle));
}

void Dos::Open(Registers& regs) {
  // AL: bits 0-2 access (0 read, 1 write, 2 both), bit 3 reserved, bits 4-6
  // sharing (0-4), bit 7 not inherited by child programs.
  const uint8_t mode = regs.al();
  const int access = mode & 7;
  if (access > 2 || (mode & 0x08) || ((mode >> 4) & 7) > 4) {
    return Fail(regs, kDosInvalidAccessCode);
  }
  const int handle = FreeHandle();
  if (handle < 0) return Fail(regs, kDosTooManyOpenFiles);
  uint16_t error = 0;
  const auto path = Resolve(NameAt(FarPtr{regs.ds, regs.dx}), false, error);
  if (!path) return Fail(regs, error);
  auto file = std::make_unique<File>();
  // Write-only still opens for input too, so that nothing truncates the file.
  const auto how = access == 0 ? std::ios::in : std::ios::in | std::ios::out;
  file->stream.open(*path, how | std::ios::binary);
  if (!file->stream.is_open()) return Fail(regs, kDosAccessDenied);
  file->path = *path;
  file->can_read = access != 1;
  file->can_write = access != 0;
  handles_[handle].kind = Kind::kFile;
  handles_[handle].file = std::move(file);
  Succeed(regs, static_cast<uint16_t>(handle));
}

void Dos::Close(Registers& regs) {
  Handle* h = Valid(regs.bx);
  if (!h) return Fail(regs, kDosInvalidHandle);
  h->file.reset();
  h->kind = Kind::kFree;
  Succeed(regs, regs.ax);
}

void Dos::CopyToMemory(FarPtr to, const std::vector<uint8_t>& data) {
  if (data.empty()) return;
  const auto size = static_cast<uint32_t>(data.size());
  const std::span<uint8_t> span = machine_.memory().ConventionalSpan(to, size);
  if (span.size() == size) {
    std::memcpy(span.data(), data.data(), size);
    return;
  }
  // Across the end of the segment, into video memory or ROM: store by store.
  for (uint32_t i = 0; i < size; ++i, to += 1) {
    const uint32_t linear = to.linear();
    if (IsVideoWindow(linear)) machine_.SafePoint(kVideoByteNs);
    machine_.memory().Write(linear, data[i]);
  }
}

std::vector<uint8_t> Dos::CopyFromMemory(FarPtr from, uint16_t count) {
  std::vector<uint8_t> data(count);
  for (uint32_t i = 0; i < count; ++i, from += 1) {
    const uint32_t linear = from.linear();
    if (IsVideoWindow(linear)) machine_.SafePoint(kVideoByteNs);
    data[i] = machine_.memory().Read(linear);
  }
  return data;
}

void Dos::Read(Registers& regs) {
  Handle* h = Valid(regs.bx);
  if (!h) return Fail(regs, kDosInvalidHandle);
  if (h->kind != Kind::kFile) return Succeed(regs, 0);  // the devices have nothing to give
  File& f = *h->file;
  if (!f.can_read || f.position < 0) return Fail(regs, kDosAccessDenied);
  std::vector<uint8_t> data(regs.cx);
  f.stream.clear();
  f.stream.seekg(f.position);
  f.stream.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const auto got = static_cast<size_t>(std::max<std::streamsize>(f.stream.gcount(), 0));
  f.stream.clear();
  data.resize(got);
  CopyToMemory(FarPtr{regs.ds, regs.dx}, data);
  f.position += static_cast<int64_t>(got);
  Succeed(regs, static_cast<uint16_t>(got));
}

void Dos::Write(Registers& regs) {
  Handle* h = Valid(regs.bx);
  if (!h) return Fail(regs, kDosInvalidHandle);
  const std::vector<uint8_t> data = CopyFromMemory(FarPtr{regs.ds, regs.dx}, regs.cx);
  std::FILE* console = h->kind == Kind::kStderr                                ? stderr
                       : (h->kind == Kind::kStdout || h->kind == Kind::kStdin) ? stdout
                                                                               : nullptr;
  if (h->kind != Kind::kFile) {
    if (console && !data.empty()) {
      std::fwrite(data.data(), 1, data.size(), console);
      std::fflush(console);
    }
    return Succeed(regs, regs.cx);
  }
  File& f = *h->file;
  if (!f.can_write || f.position < 0) return Fail(regs, kDosAccessDenied);
  f.stream.clear();
  if (data.empty()) {
    // A write of 0 bytes sets the file's length to the position.
    f.stream.flush();
    std::error_code ec;
    std::filesystem::resize_file(f.path, static_cast<uintmax_t>(f.position), ec);
    if (ec) return Fail(regs, kDosAccessDenied);
    return Succeed(regs, 0);
  }
  f.stream.seekp(f.position);
  f.stream.write(reinterpret_cast<const char*>(data.data()),
                 static_cast<std::streamsize>(data.size()));
  f.stream.flush();
  if (!f.stream) {
    f.stream.clear();
    return Fail(regs, kDosAccessDenied);
  }
  f.position += static_cast<int64_t>(data.size());
  Succeed(regs, static_cast<uint16_t>(data.size()));
}

void Dos::Seek(Registers& regs) {
  Handle* h = Valid(regs.bx);
  if (!h) return Fail(regs, kDosInvalidHandle);
  const uint8_t method = regs.al();
  if (method > 2) return Fail(regs, kDosInvalidFunction);
  const uint32_t raw = static_cast<uint32_t>(regs.cx) << 16 | regs.dx;
  int64_t position = 0;
  if (h->kind == Kind::kFile) {
    File& f = *h->file;
    int64_t base = 0;
    int64_t offset = static_cast<int32_t>(raw);
    if (method == 0) {
      offset = raw;  // from the start the offset is a plain 32-bit position
    } else if (method == 1) {
      base = f.position;
    } else {
      f.stream.flush();
      std::error_code ec;
      const auto size = std::filesystem::file_size(f.path, ec);
      base = ec ? 0 : static_cast<int64_t>(size);
    }
    f.position = base + offset;
    position = f.position;
  }
  const auto result = static_cast<uint32_t>(position);
  regs.dx = static_cast<uint16_t>(result >> 16);
  Succeed(regs, static_cast<uint16_t>(result));
}

}  // namespace platform
