/*
 * Plays scripts through HeadlessFrontEnd on a real Machine whose keyboard, mouse and capture
 * devices are fakes, then checks what was done and at which virtual time. The devices append to an
 * event list, while the test acts as the program: ReadKey, KeyPressed and SafePoint move time on,
 * and an empty key read is reported through OnKeyWait. Those reports and the ends of sleeps let a
 * script go on. When the engine ends the run it throws ProgramExit, which RunToExit turns into a
 * code to compare. Attach must come before Start and before a key read, because it makes the front
 * end they use.
 */
#include "platform/frontend/headless.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "platform/core/machine.h"
#include "platform/exit_codes.h"
#include "tests/support/files.h"

namespace platform::frontend {
namespace {

// Accepts whatever name is not empty, so these tests depend on the engine and not on a keyboard's
// list of names.
bool AnyKeyName(std::string_view name) { return !name.empty(); }

// The name "test.script" given here is the one that failure messages in the tests below begin
// with.
Script MustParse(std::string_view text) {
  std::vector<ScriptError> errors;
  std::optional<Script> script = ParseScript(text, "test.script", AnyKeyName, &errors);
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  // After a parse error the test goes on with an empty script and is already marked as failed.
  EXPECT_TRUE(script.has_value()) << (errors.empty() ? "" : errors[0].ToString());
  return script.value_or(Script{});
}

// The returned directory does not exist: what an earlier run left is removed and nothing is made
// in its place. A test that writes there itself must create it first.
std::filesystem::path FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(dir);
  return dir;
}

// A stand-in for the PC's keyboard, mouse and display, and for a program's key
// reads: what the engine did, and when in virtual time.
struct FakePc {
  // The callbacks set up below capture `this`, so a FakePc must stay where it is once Attach or
  // StartTicks has run.
  Machine machine;
  std::deque<std::string> buffer;  // typed keys not yet read
  std::vector<std::string> events;
  // Counts reads that found the buffer empty, blocking or polling, and counts before the engine is
  // told. A key typed in answer to the first wait is thus logged as wait1, and wait0 means it was
  // typed before any.
  int waits = 0;  // key waits the program has notified
  std::ostringstream log;
  // Declared after the machine, the lists and the log, so it is destroyed before them, while what
  // it and its callbacks refer to still exists.
  std::unique_ptr<HeadlessFrontEnd> front_end;

  // Whole milliseconds, rounded down: a read that costs a few microseconds at the start still
  // shows as 0ms. Tests that need the exact time compare machine.now() instead.
  std::string At() const { return " @" + std::to_string(machine.now() / kNsPerMs) + "ms"; }

  void Attach(Script script, std::filesystem::path capture_dir = ".",
              uint64_t idle_limit_ms = kDefaultIdleLimitMs) {
    HeadlessDevices devices;
    devices.type_key = [this](std::string_view name) {
      buffer.emplace_back(name);
      events.push_back("key " + std::string(name) + " wait" + std::to_string(waits) + At());
    };
    devices.move_mouse = [this](int dx, int dy) {
      events.push_back("mouse " + std::to_string(dx) + "," + std::to_string(dy) + At());
    };
    devices.mouse_button = [this](int button, bool down) {
      events.push_back(std::string(down ? "press " : "release ") + std::to_string(button) + At());
    };
    // Logs the file name without its directory, so the expected events do not depend on where
    // captures go. No file is written.
    devices.capture_png = [this](const std::string& path, std::string*) {
      events.push_back("capture " + std::filesystem::path(path).filename().string() + At());
      return true;
    };
    devices.text_screen_utf8 = [] { return std::string("C:\\>\n\n"); };
    front_end = std::make_unique<HeadlessFrontEnd>(machine, std::move(script), std::move(devices),
                                                   std::move(capture_dir), idle_limit_ms);
    front_end->set_log(&log);
  }

  // int 16h 00h as the BIOS does it: tell the listener the buffer is empty,
  // then halt until an event; look again after each.
  std::string ReadKey() {
    // The call's own cost is charged first, so an event that falls due in that time can still fill
    // the buffer before it is looked at.
    machine.SafePoint(kInterruptCallNs);
    while (buffer.empty()) {
      ++waits;
      front_end->OnKeyWait(true);
      // The engine types keys from inside OnKeyWait. Without this second look the read would halt
      // with a key already waiting, and would get it only after the next machine event, or never
      // if none is armed.
      if (!buffer.empty()) break;
      machine.Hlt();
    }
    std::string key = buffer.front();
    buffer.pop_front();
    return key;
  }

  // int 16h 01h: a poll that tells the listener when it finds nothing.
  bool KeyPressed() {
    machine.SafePoint(kInterruptCallNs);
    if (buffer.empty()) {
      ++waits;
      // The script may type a key during this call, so the result is taken from the buffer
      // afterwards. A poll that started empty can therefore return true.
      front_end->OnKeyWait(false);
    }
    return !buffer.empty();
  }

  // A machine event every `period`, standing in for the timer tick, so that a
  // halt always has something to wake it.
  void StartTicks(Nanoseconds period) {
    // The callback reads the slot from tick_slot_, because AddSource returns the number only after
    // the lambda is made. It arms from `due` and not from the current time, so ticks stay on
    // multiples of the period: 55, 110, 165 ms.
    const int slot = machine.scheduler().AddSource(
        [this, period](Nanoseconds due) { machine.scheduler().Arm(tick_slot_, due + period); });
    // Must be set before the first tick can fire, since the callback arms this slot again.
    tick_slot_ = slot;
    machine.scheduler().Arm(slot, period);
  }
  int tick_slot_ = -1;
};

// Runs `program` to its end by ProgramExit and returns the code (-1: no exit).
template <typename Program>
int RunToExit(Program program) {
  // Only ProgramExit is caught. Another exception passes through and fails the test as gtest
  // reports it.
  try {
    program();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return -1;
}

TEST(Headless, KeysArriveInOrderAtTheirWaits) {
  FakePc pc;
  pc.StartTicks(55 * kNsPerMs);
  pc.Attach(MustParse("wait-key\nkey a\nwait-key\nkey b\nkey c\n"));
  pc.front_end->Start();
  EXPECT_TRUE(pc.buffer.empty()) << "nothing is typed before the first wait";

  std::vector<std::string> read;
  const int code = RunToExit([&] {
    // The endless loop is left by the exception from the fourth read: the first gets a, the second
    // b, the third c from the buffer, and the fourth finds the script used up.
    for (;;) read.push_back(pc.ReadKey());
  });
  EXPECT_EQ(code, kExitScriptExhausted);
  EXPECT_EQ(read, (std::vector<std::string>{"a", "b", "c"}));
  // b and c both come at the second wait; reading c needs no wait of its own.
  EXPECT_EQ(pc.events,
            (std::vector<std::string>{"key a wait1 @0ms", "key b wait2 @0ms", "key c wait2 @0ms"}));
  // Three waits for four reads, as the read of c found it in the buffer. The third wait is the one
  // that ends the run.
  EXPECT_EQ(pc.waits, 3);
  EXPECT_EQ(pc.log.str(),
            "unchained: the program waits for a key (int 16h 00h) and the script has no more "
            "input\n");
  // The engine keeps the message without the line end that the log adds.
  EXPECT_EQ(pc.front_end->end_message() + "\n", pc.log.str());
}

TEST(Headless, CommandsBeforeTheFirstWaitRunAtTimeZero) {
  FakePc pc;
  pc.Attach(
      MustParse("capture boot.png\nkey Enter\nmouse 4 -2\npress left\nwait-key\n"
                "capture later.png\n"));
  pc.machine.SafePoint(3 * kNsPerMs);  // the machine's own start-up before the program
  pc.front_end->Start();
  EXPECT_EQ(pc.events, (std::vector<std::string>{"capture boot.png @3ms", "key Enter wait0 @3ms",
                                                 "mouse 4,-2 @3ms", "press 0 @3ms"}));
  EXPECT_FALSE(pc.front_end->exhausted());
  // Index 5 is `capture later.png`. The wait-key at index 4 already counts as passed while the
  // engine waits on it, so next_command() names what will run when the wait comes.
  EXPECT_EQ(pc.front_end->next_command(), 5u);
}

TEST(Headless, SleepLetsExactlyThatMuchVirtualTimePass) {
  FakePc pc;
  pc.Attach(
      MustParse("sleep 250\ncapture a.png\nsleep 1000\ncapture b.png\nsleep 0\n"
                "capture c.png\nsleep 1\ncapture d.png\n"));
  pc.front_end->Start();
  EXPECT_TRUE(pc.events.empty());
  // A program busy with port-like work in 7 us steps: the captures still come at
  // the exact times the script gives, not at the next step of the program.
  for (int i = 0; i < 300'000 && !pc.front_end->exhausted(); ++i) pc.machine.SafePoint(7'000);
  EXPECT_EQ(pc.events,
            (std::vector<std::string>{"capture a.png @250ms", "capture b.png @1250ms",
                                      "capture c.png @1250ms", "capture d.png @1251ms"}));
  EXPECT_TRUE(pc.front_end->exhausted());
}

TEST(Headless, SleepTimesAreExactToTheNanosecond) {
  FakePc pc;
  // Zero stands for "no capture yet", which cannot be mistaken for a real time because the clock
  // is moved to 123 ns before the script starts.
  Nanoseconds captured_at = 0;
  HeadlessDevices devices;
  devices.capture_png = [&](const std::string&, std::string*) {
    captured_at = pc.machine.now();
    return true;
  };
  pc.machine.SafePoint(123);  // start off any round number
  // Built directly on pc.machine instead of through Attach, so that the capture callback can keep
  // the time in nanoseconds.
  HeadlessFrontEnd fe(pc.machine, MustParse("sleep 40\ncapture x.png\n"), devices, ".");
  fe.Start();
  pc.machine.SafePoint(39 * kNsPerMs);
  EXPECT_EQ(captured_at, 0u) << "not yet";
  // This step runs from 39,000,123 to 41,000,123 ns. The capture must see 40,000,123 ns, the
  // sleep's end inside the step, and not the time at either end.
  pc.machine.SafePoint(2 * kNsPerMs);
  EXPECT_EQ(captured_at, 123 + 40 * kNsPerMs);
}

TEST(Headless, ABlockingReadDuringASleepHaltsUntilTheSleepEnds) {
  FakePc pc;  // no timer ticks: the sleep's own event is what wakes the halt
  pc.Attach(MustParse("sleep 500\nkey Enter\n"));
  pc.front_end->Start();
  EXPECT_EQ(pc.ReadKey(), "Enter");
  // Exactly 500 ms although the read first spent kInterruptCallNs: the sleep counts from Start, so
  // the program's own work does not push it back.
  EXPECT_EQ(pc.machine.now(), 500 * kNsPerMs);
  EXPECT_EQ(pc.events, (std::vector<std::string>{"key Enter wait1 @500ms"}));
  // One wait only, since the key was typed by the sleep's event during the halt and the loop then
  // finds the buffer filled.
  EXPECT_EQ(pc.waits, 1);
}

TEST(Headless, AWaitKeyReachedDuringABlockingReadTakesTheNextWait) {
  FakePc pc;
  pc.StartTicks(55 * kNsPerMs);
  // The read starts at once and looks again after each wake: at the tick at 55 ms,
  // then at 100 ms, when the sleep's own event (which reached wait-key) woke it.
  pc.Attach(MustParse("sleep 100\nwait-key\nkey a\n"));
  pc.front_end->Start();
  EXPECT_EQ(pc.ReadKey(), "a");
  // Waits 1 and 2 came while the script still slept. They are not saved up for the wait-key, which
  // takes the first wait after it is reached.
  EXPECT_EQ(pc.events, (std::vector<std::string>{"key a wait3 @100ms"}));
}

TEST(Headless, AWaitThatGetsNoKeyLeavesTheReadWaitingForTheNext) {
  FakePc pc;
  pc.StartTicks(55 * kNsPerMs);
  pc.Attach(MustParse("wait-key\ncapture menu.png\nwait-key\nkey b\n"));
  pc.front_end->Start();
  EXPECT_EQ(pc.ReadKey(), "b");
  // One wait satisfies one wait-key. The first wait lets the capture run and the script stops
  // again within the same call, so the key has to wait until the tick at 55 ms makes the read look
  // again.
  EXPECT_EQ(pc.events, (std::vector<std::string>{"capture menu.png @0ms", "key b wait2 @55ms"}));
}

TEST(Headless, APollResumesAWaitKey) {
  FakePc pc;
  pc.Attach(MustParse("wait-key\nkey Escape\n"));
  pc.front_end->Start();
  int polls = 0;
  // KeyPressed looks at the buffer again after telling the engine, so the key typed by the very
  // first poll is found at once and the body does not run.
  while (!pc.KeyPressed()) {
    ++polls;
    pc.machine.SafePoint(kNsPerMs);
  }
  EXPECT_EQ(polls, 0) << "the first poll is the wait the script waits for";
  EXPECT_EQ(pc.ReadKey(), "Escape");
}

TEST(Headless, AProgramThatPollsForeverEndsAfterTheIdleLimit) {
  struct Case {
    uint64_t limit_ms;
    bool with_script;
    const char* message;
  };
  const Case cases[] = {
      {kDefaultIdleLimitMs, false,
       "unchained: the program has polled for a key (int 16h 01h) 60000 times over 60000 ms of "
       "virtual time and there is no script (UNCHAINED_SCRIPT)\n"},
      {1500, true,
       "unchained: the program has polled for a key (int 16h 01h) 1500 times over 1500 ms of "
       "virtual time and the script has no more input\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit_ms);
    FakePc pc;
    // With a script: its last input comes at 200 ms, and the idle time counts from there.
    const Nanoseconds quiet_from = c.with_script ? 200 * kNsPerMs : 0;
    pc.Attach(c.with_script ? MustParse("sleep 200\nkey a\n") : Script{}, ".", c.limit_ms);
    pc.front_end->Start();
    const int code = RunToExit([&] {
      // An animation loop: each frame takes 1 ms of virtual time and polls once.
      for (;;) {
        // Leaves room for the cost of the poll that follows, so that a frame takes exactly 1 ms.
        // That is why the number of polls and the milliseconds in the messages are equal.
        pc.machine.SafePoint(kNsPerMs - kInterruptCallNs);
        if (pc.KeyPressed()) pc.buffer.pop_front();  // taken at no cost, to keep 1 ms steps
      }
    });
    EXPECT_EQ(code, kExitScriptExhausted);
    EXPECT_EQ(pc.machine.now(), quiet_from + c.limit_ms * kNsPerMs);
    EXPECT_EQ(pc.log.str(), c.message);
  }
}

TEST(Headless, WithoutAScriptABlockingReadEndsAtOnce) {
  FakePc pc;
  pc.StartTicks(55 * kNsPerMs);
  pc.Attach(Script{});
  pc.front_end->Start();
  EXPECT_TRUE(pc.front_end->exhausted());
  // The ticks are running, so a read that halted first would show as a time of at least 55 ms
  // below. Only the cost of the call itself may pass.
  EXPECT_EQ(RunToExit([&] { pc.ReadKey(); }), kExitScriptExhausted);
  EXPECT_EQ(pc.machine.now(), kInterruptCallNs);
  EXPECT_EQ(pc.log.str(),
            "unchained: the program waits for a key (int 16h 00h) and there is no script "
            "(UNCHAINED_SCRIPT)\n");
}

TEST(Headless, TheMessageNamesTheFunctionThatWaited) {
  FakePc pc;
  pc.Attach(Script{});
  pc.front_end->Start();
  // The second argument is the function number to report. The calls without it give 00h for a
  // blocking read and 01h for a poll.
  EXPECT_EQ(RunToExit([&] { pc.front_end->OnKeyWait(true, 0x10); }), kExitScriptExhausted);
  EXPECT_EQ(pc.log.str(),
            "unchained: the program waits for a key (int 16h 10h) and there is no script "
            "(UNCHAINED_SCRIPT)\n");
}

TEST(Headless, PollsAfterTheScriptEndsAreNoEndByThemselves) {
  FakePc pc;
  pc.Attach(MustParse("wait-key\nkey a\n"), ".", 1000);
  pc.front_end->Start();
  // Polls within the limit, then a key read, which then ends the run.
  for (int i = 0; i < 999; ++i) {
    if (pc.KeyPressed()) {
      EXPECT_EQ(pc.ReadKey(), "a");
    }
    pc.machine.SafePoint(kNsPerMs - kInterruptCallNs);
  }
  EXPECT_EQ(pc.log.str(), "");
  EXPECT_EQ(RunToExit([&] { pc.ReadKey(); }), kExitScriptExhausted);
}

TEST(Headless, MouseCommandsReachTheDriver) {
  FakePc pc;
  pc.Attach(MustParse("mouse -3 7\npress left\nrelease right\npress middle\nmouse 0 0\n"));
  pc.front_end->Start();
  // Buttons are numbered left 0, right 1, middle 2. A movement of 0,0 is passed on like any other
  // and not dropped.
  EXPECT_EQ(pc.events,
            (std::vector<std::string>{"mouse -3,7 @0ms", "press 0 @0ms", "release 1 @0ms",
                                      "press 2 @0ms", "mouse 0,0 @0ms"}));
}

TEST(Headless, CapturesGoIntoTheCaptureDirectory) {
  FakePc pc;
  // Neither "made" nor its parent exists, so the engine has to create the directories before the
  // text file can be written.
  const std::filesystem::path dir = FreshDir("headless_captures") / "made";
  std::vector<std::string> paths;
  HeadlessDevices devices;
  devices.capture_png = [&](const std::string& path, std::string*) {
    paths.push_back(path);
    return true;
  };
  devices.text_screen_utf8 = [] { return std::string("C:\\>dir\n\u2554\u2550\n"); };
  HeadlessFrontEnd fe(pc.machine, MustParse("capture one.png\ncapture-text screen.txt\n"), devices,
                      dir);
  fe.Start();
  // A single path: capture-text does not go through capture_png. The engine writes that file
  // itself, with the UTF-8 bytes unchanged.
  EXPECT_EQ(paths, (std::vector<std::string>{(dir / "one.png").string()}));
  EXPECT_EQ(support::ReadFile(dir / "screen.txt"), "C:\\>dir\n\u2554\u2550\n");
}

TEST(Headless, AFailedCaptureEndsTheRunAndSaysWhere) {
  FakePc pc;
  HeadlessDevices devices;
  devices.capture_png = [](const std::string&, std::string* error) {
    *error = "disk full";
    return false;
  };
  std::ostringstream log;
  const std::filesystem::path dir = FreshDir("headless_failed_capture");
  HeadlessFrontEnd fe(pc.machine, MustParse("wait-key\n\ncapture x.png\n"), devices, dir);
  fe.set_log(&log);
  fe.Start();
  EXPECT_EQ(RunToExit([&] { fe.OnKeyWait(false); }), kExitCaptureFailed);
  EXPECT_EQ(log.str(), "unchained: test.script:3: " + (dir / "x.png").string() + ": disk full\n");
}

TEST(Headless, RecordingsStartAndStopAtTheirMomentsInTheCaptureDirectory) {
  FakePc pc;
  const std::filesystem::path dir = FreshDir("headless_record") / "made";
  std::vector<std::string> events;
  HeadlessDevices devices;
  devices.record_start = [&](const std::string& path, std::string*) {
    events.push_back("start " + path + pc.At());
    return true;
  };
  devices.record_stop = [&](std::string* summary, std::string*) {
    events.push_back("stop" + pc.At());
    *summary = "clip.gif: 3 frames";
    return true;
  };
  std::ostringstream log;
  HeadlessFrontEnd fe(pc.machine, MustParse("record-start clip.gif\nsleep 40\nrecord-stop\n"),
                      devices, dir);
  fe.set_log(&log);
  fe.Start();
  pc.StartTicks(kNsPerMs);
  while (!fe.exhausted()) pc.machine.Hlt();
  EXPECT_EQ(events, (std::vector<std::string>{"start " + (dir / "clip.gif").string() + " @0ms",
                                              "stop @40ms"}));
  // The fake recorder makes no file or folder, so the directory can only come from the engine.
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(log.str(), "unchained: recorded clip.gif: 3 frames\n");
}

TEST(Headless, ARecordingThatFailsEndsTheRunAndSaysWhere) {
  struct Case {
    bool start_fails;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {true, "record-start a.gif\n", "unchained: test.script:1: a.gif: cannot be made\n"},
      {false, "record-start a.gif\n# then\nrecord-stop\n",
       "unchained: test.script:3: a.gif: disk full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FakePc pc;
    HeadlessDevices devices;
    // The error text is set in both cases, but counts only when the result is false. In the second
    // case the start succeeds with the text filled in, and the log must show the stop's failure
    // alone.
    devices.record_start = [&](const std::string&, std::string* error) {
      *error = "a.gif: cannot be made";
      return !c.start_fails;
    };
    devices.record_stop = [](std::string*, std::string* error) {
      *error = "a.gif: disk full";
      return false;
    };
    std::ostringstream log;
    HeadlessFrontEnd fe(pc.machine, MustParse(c.script), devices, FreshDir("headless_record_bad"));
    fe.set_log(&log);
    // No wait or sleep comes before the commands, so the failure ends the run from inside Start.
    EXPECT_EQ(RunToExit([&] { fe.Start(); }), kExitCaptureFailed);
    EXPECT_EQ(log.str(), c.message);
  }
}

TEST(Headless, ABadScriptIsRefusedBeforeTheProgramStarts) {
  const std::filesystem::path dir = FreshDir("headless_bad_script");
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "bad.script";
  {
    // The inner block closes the stream, so the text is in the file before the script is loaded.
    std::ofstream out(path);
    out << "wait-key\nkey Enter\njump\nsleep later\n";
  }
  Settings settings;
  settings.script_path = path.string();
  std::ostringstream log;
  EXPECT_FALSE(ScriptFromSettings(settings, AnyKeyName, log).has_value());
  EXPECT_EQ(log.str(), path.string() + ":3: unknown command 'jump'\n" + path.string() +
                           ":4: sleep: 'later' is not a whole number\n");
  EXPECT_EQ(kExitBadSettings, 2);

  // No script set: an empty one, no complaint.
  settings.script_path.clear();
  std::ostringstream quiet;
  // An empty script and no script are different results: nullopt means that the settings were
  // refused, a script without commands that there is nothing to play.
  const std::optional<Script> none = ScriptFromSettings(settings, AnyKeyName, quiet);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->name.empty());
  EXPECT_TRUE(none->commands.empty());
  EXPECT_EQ(quiet.str(), "");
}

TEST(Headless, TheSameScriptGivesTheSameRun) {
  // Everything is built anew for each run, so equal event lists, times included, show that nothing
  // but the script and virtual time decides what happens.
  auto run = [] {
    FakePc pc;
    pc.StartTicks(55 * kNsPerMs);
    pc.Attach(
        MustParse("sleep 30\nkey x\nwait-key\ncapture a.png\nsleep 77\nkey y\nwait-key\n"
                  "capture b.png\n"));
    pc.front_end->Start();
    // The loop has no end of its own. After the last capture nothing more is typed, and the
    // default idle limit ends the run.
    RunToExit([&] {
      for (;;) {
        pc.machine.SafePoint(3 * kNsPerMs);
        if (pc.KeyPressed()) pc.events.push_back("read " + pc.ReadKey() + pc.At());
      }
    });
    return pc.events;
  };
  const std::vector<std::string> first = run();
  EXPECT_EQ(first, run());
  // Nine polls at 3.002, 6.004 ... 27.018 ms come before the key at 30 ms.
  EXPECT_EQ(first.front(), "key x wait9 @30ms");
}

}  // namespace
}  // namespace platform::frontend
