// The DOS tests' scratch current directory and int 21h calls on it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/bus.h"
#include "platform/core/machine.h"
#include "platform/dos/dos.h"
#include "tests/support/files.h"

namespace platform {

namespace fs = std::filesystem;

// The tests' names and data lie in separate 64 KB segments, linear 10000h and 20000h, so a
// full-segment read into the buffer leaves the name alone. Tests that peek at 0x20000 look at
// kBufferSeg:0000.
constexpr uint16_t kNameSeg = 0x1000;  // where the tests put file names
constexpr uint16_t kBufferSeg = 0x2000;

// A scratch current directory:
//   DATA.BIN   1000 bytes, byte i = i % 251
//   lower.txt  "lower"
//   Sub/INNER.DAT "inner"
//   longfilename.txt
//   RDONLY.TXT (no write permission)
struct DosFixture : ::testing::Test {
  fs::path dir;
  Machine m;
  std::unique_ptr<Dos> dos;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep tests that run side by side out of each other's directory.
    dir = fs::temp_directory_path() /
          ("unchained_dos_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Sub");
    std::string data;
    // Values run 0 to 250, so the pattern does not line up with 256-byte blocks and a wrong offset
    // shows: byte 500 is 249, not 244.
    for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i % 251));
    WriteHost("DATA.BIN", data);
    WriteHost("lower.txt", "lower");
    WriteHost("Sub/INNER.DAT", "inner");
    WriteHost("longfilename.txt", "long");
    WriteHost("RDONLY.TXT", "ro");
    fs::permissions(dir / "RDONLY.TXT", fs::perms::owner_read);
    dos = std::make_unique<Dos>(m, TimeOfDay{1993, 6, 15, 12, 0, 0, 0}, dir);
  }
  void TearDown() override {
    // The Dos object goes before its directory, and the error_code overload keeps a failed removal
    // from throwing.
    dos.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void WriteHost(const std::string& name, const std::string& text) {
    support::WriteFile(dir / name, text);
  }
  std::string ReadHost(const std::string& name) { return support::ReadFile(dir / name); }

  // The registers are taken by value: results are in the returned copy, and the caller's set can
  // be used again.
  Registers Call(Registers r) {
    Intr(0x21, r);
    return r;
  }
  Registers Open(const std::string& name, uint8_t mode = 0x40) {
    // The loop runs one past the last character to store the terminating zero.
    for (size_t i = 0; i <= name.size(); ++i) {
      WriteMem8(FarPtr{kNameSeg, static_cast<uint16_t>(i)},
                i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    Registers r;
    r.ax = static_cast<uint16_t>(0x3D00 | mode);
    r.ds = kNameSeg;
    r.dx = 0;
    return Call(r);
  }
  // The name goes to kNameSeg:0000 and overwrites that of the last Open or Create.
  Registers Create(const std::string& name) {
    for (size_t i = 0; i <= name.size(); ++i) {
      WriteMem8(FarPtr{kNameSeg, static_cast<uint16_t>(i)},
                i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    Registers r;
    r.ax = 0x3C00;
    r.ds = kNameSeg;
    return Call(r);
  }
  Registers Read(uint16_t handle, uint16_t count, FarPtr to = FarPtr{kBufferSeg, 0}) {
    Registers r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.ds = to.seg;
    r.dx = to.ofs;
    return Call(r);
  }
  Registers Write(uint16_t handle, FarPtr from, uint16_t count) {
    Registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.ds = from.seg;
    r.dx = from.ofs;
    return Call(r);
  }
  Registers Seek(uint16_t handle, uint8_t method, int32_t offset) {
    Registers r;
    r.ax = static_cast<uint16_t>(0x4200 | method);
    r.bx = handle;
    // CX:DX holds the signed offset: -10 becomes FFFFh:FFF6h.
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    return Call(r);
  }
  Registers Close(uint16_t handle) {
    Registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    return Call(r);
  }
  // Meaningful only with carry clear, since a failed call leaves its error code in AX.
  static uint32_t Position(const Registers& r) { return static_cast<uint32_t>(r.dx) << 16 | r.ax; }
};

}  // namespace platform
