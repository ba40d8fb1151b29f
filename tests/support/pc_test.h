// A GoogleTest fixture around the test PC: fixtures derive from it, start the
// PC with the options they need (again, for a fresh one) and read it through
// test_pc().
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_pc.h"

namespace support {

class PcTest : public ::testing::Test {
 protected:
  // The old PC goes first: only one may exist at a time.
  void Start(const TestPcOptions& options) {
    test_pc_.reset();
    test_pc_ = std::make_unique<TestPc>(options);
  }
  void Stop() { test_pc_.reset(); }
  void TearDown() override { Stop(); }

  TestPc& test_pc() const { return *test_pc_; }
  platform::Pc& pc() const { return test_pc_->pc(); }

 private:
  std::unique_ptr<TestPc> test_pc_;
};

}  // namespace support
