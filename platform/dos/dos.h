// DOS (int 21h) as far as programs on this PC use it: interrupt vectors,
// date and time, the version, program end, and files by handle on the host
// file system below the current directory, which is the root of drive C:.
//
// Names are DOS 8.3 names, matched case-insensitively against the host
// directory's entries; host names that are not 8.3 names are not seen. A name
// with a character DOS forbids (controls, space, "*+,./:;<=>?[\]|), with more
// than 8 + 3 characters or an empty base gives error 2 in the file's own name
// and 3 in a directory part; a path that climbs above the current directory or
// names another drive gives 3. Both "\" and "/" separate directories, as in the
// DOS kernel. Over-long names are refused rather than cut to 8.3.
//
// Positions: function 42h accepts any result; one before the start of the file
// is returned as its 32-bit two's complement, and a read or write there fails
// with error 5. Past the end, reads give 0 bytes and writes extend the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/far_ptr.h"
#include "platform/core/registers.h"
#include "platform/time_of_day.h"

namespace platform {

class Machine;

// DOS error codes (AX with the carry flag set).
inline constexpr uint16_t kDosInvalidFunction = 0x01;
inline constexpr uint16_t kDosFileNotFound = 0x02;
inline constexpr uint16_t kDosPathNotFound = 0x03;
inline constexpr uint16_t kDosTooManyOpenFiles = 0x04;
inline constexpr uint16_t kDosAccessDenied = 0x05;
inline constexpr uint16_t kDosInvalidHandle = 0x06;
inline constexpr uint16_t kDosInvalidAccessCode = 0x0C;

inline constexpr uint8_t kDosVector = 0x21;
inline constexpr int kDosMaxHandles = 20;      // the program's job file table
inline constexpr int kDosStandardHandles = 5;  // stdin, stdout, stderr, aux, prn

class Dos {
 public:
  Dos(Machine& machine, const TimeOfDay& boot, std::filesystem::path current_directory);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Handles in use, the five standard ones included.
  int handles_in_use() const;

 private:
  enum class Kind : uint8_t { kFree, kStdin, kStdout, kStderr, kAux, kPrn, kFile };
  struct File {
    std::fstream stream;
    std::filesystem::path path;
    int64_t position = 0;
    bool can_read = false, can_write = false;
  };
  struct Handle {
    Kind kind = Kind::kFree;
    std::unique_ptr<File> file;
  };

  void OnInt21(Registers& regs);
  TimeOfDay Now() const;

  // Files (dos_files.cpp). Each sets AX and the carry flag.
  void Create(Registers& regs);
  void Open(Registers& regs);
  void Close(Registers& regs);
  void Read(Registers& regs);
  void Write(Registers& regs);
  void Seek(Registers& regs);

  std::string NameAt(FarPtr at) const;
  // The host path a DOS name stands for; for a name that does not exist yet
  // (`allow_new`), the path it would be created at. Sets `error` on failure.
  std::optional<std::filesystem::path> Resolve(const std::string& name, bool allow_new,
                                               uint16_t& error) const;
  int FreeHandle() const;
  Handle* Valid(uint16_t handle);
  void CopyToMemory(FarPtr to, const std::vector<uint8_t>& data);
  std::vector<uint8_t> CopyFromMemory(FarPtr from, uint16_t count);

  Machine& machine_;
  TimeOfDay boot_;
  std::filesystem::path root_;
  std::array<Handle, kDosMaxHandles> handles_;
};

}  // namespace platform
