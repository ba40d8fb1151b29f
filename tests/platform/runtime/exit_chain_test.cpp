#include "platform/runtime/exit_chain.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_pc.h"
#include "platform/exit_codes.h"
#include "platform/runtime/runtime.h"

namespace platform::runtime {
namespace {

std::string g_log;

// Three units that hook the end of the program the usual way: keep the
// procedure in place, install their own, and put the kept one back when run.
ExitProcedure g_saved_a, g_saved_b, g_saved_c;
void ExitA() {
  g_log += "A";
  ExitProc() = g_saved_a;
}
void ExitB() {
  g_log += "B";
  ExitProc() = g_saved_b;
}
void ExitC() {
  g_log += "C";
  ExitProc() = g_saved_c;
}
void InstallA() {
  g_saved_a = ExitProc();
  ExitProc() = ExitA;
}
void InstallB() {
  g_saved_b = ExitProc();
  ExitProc() = ExitB;
}
void InstallC() {
  g_saved_c = ExitProc();
  ExitProc() = ExitC;
}
// One that forgets to put the kept procedure back.
void ExitSelfish() { g_log += "S"; }
// One that changes the code the program ends with.
void ExitRecode() {
  g_log += "R";
  ExitCode() = 7;
}

// A unit that may start twice, stopping first, as a timer unit does.
bool g_running = false;
ExitProcedure g_saved_timer;
void StopUnit() {
  if (!g_running) return;
  g_log += "T";
  ExitProc() = g_saved_timer;
  g_running = false;
}
void StartUnit() {
  if (g_running) StopUnit();
  g_saved_timer = ExitProc();
  g_running = true;
  ExitProc() = StopUnit;
}

RuntimeSettings Quiet() {
  RuntimeSettings s;
  s.mirror_stdout = false;
  return s;
}

TEST(ExitChain, RunsTheLastInstalledFirstAndEachOnce) {
  struct Case {
    const char* what;
    void (*setup)();
    const char* expected;
  } cases[] = {
      {"nothing installed", [] {}, ""},
      {"one", [] { InstallA(); }, "A"},
      {"three in order",
       [] {
         InstallA();
         InstallB();
         InstallC();
       },
       "CBA"},
      {"a selfish one ends the chain",
       [] {
         InstallA();
         ExitProc() = ExitSelfish;
       },
       "S"},
      {"a selfish one lower down",
       [] {
         ExitProc() = ExitSelfish;
         InstallB();
       },
       "BS"},
      {"restarting a unit keeps one entry",
       [] {
         InstallA();
         StartUnit();
         StartUnit();
       },
       "TA"},
      {"a unit started and stopped",
       [] {
         InstallA();
         StartUnit();
         StopUnit();
         InstallB();
       },
       "BA"},
  };
  for (const Case& c : cases) {
    Machine m;
    Runtime rt(m, Quiet());
    g_log.clear();
    g_running = false;
    c.setup();
    g_log.clear();  // stopping during setup logs too
    RunExitChain();
    EXPECT_EQ(g_log, c.expected) << c.what;
    EXPECT_EQ(ExitProc(), nullptr) << c.what;
    RunExitChain();  // nothing left to run
    EXPECT_EQ(g_log, c.expected) << c.what;
  }
}

TEST(ExitChain, HaltRunsTheChainAndEndsWithTheCode) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, Quiet());
  g_log.clear();
  InstallA();
  InstallB();
  const int code = RunMainBlock([] {
    g_log += "main ";
    Halt(1);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(g_log, "main BA");
  EXPECT_EQ(pc.exit_calls, std::vector<int>{1});  // DOS function 4Ch, AL = 1
}

TEST(ExitChain, LeavingTheMainBlockEndsWithCodeZero) {
  Machine m;
  testing::FakePc pc(m);
  Runtime rt(m, Quiet());
  g_log.clear();
  InstallC();
  EXPECT_EQ(RunMainBlock([] { g_log += "main "; }), 0);
  EXPECT_EQ(g_log, "main C");
  EXPECT_EQ(pc.exit_calls, std::vector<int>{0});
}

TEST(ExitChain, AnExitProcedureMayChangeTheExitCode) {
  Machine m;
  Runtime rt(m, Quiet());
  g_log.clear();
  ExitProc() = ExitRecode;
  EXPECT_EQ(RunMainBlock([] { Halt(1); }), 7);
}

TEST(ExitChain, RunErrorReportsAfterTheChain) {
  Machine m;
  testing::FakePc pc(m);
  RuntimeSettings s;
  s.mirror_stdout = true;
  Runtime rt(m, s);
  g_log.clear();
  InstallA();
  ::testing::internal::CaptureStdout();
  const int code = RunMainBlock([] { RunError(204); });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Runtime error 204\n");
  EXPECT_EQ(code, 204);
  EXPECT_EQ(g_log, "A");
  EXPECT_EQ(pc.ScreenText(), "Runtime error 204\r\n");
}

TEST(ExitChain, WorksWithoutDos) {
  // Nothing answers int 21h: the run time still ends the program itself.
  Machine m;
  Runtime rt(m, Quiet());
  EXPECT_EQ(RunMainBlock([] { Halt(3); }), 3);
}

}  // namespace
}  // namespace platform::runtime
