// The window front end end to end, in an X server of the test's own (Xvfb):
// keys and mouse motion typed with xdotool reach the program as a US PC
// keyboard and a serial mouse give them, the window shows the picture the
// headless capture of the same screen shows, and closing the window runs the
// program's exit chain and ends the run with exit code 255.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/read_gif.h"
#include "x_session.h"

namespace platform::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPatience{15000};

std::filesystem::path FreshDirectory(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("unchained-window-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The system libraries under SDL (D-Bus, Mesa) keep some allocations to the
// end, which the sanitizer build's leak check would blame on the program.
constexpr const char* kAsanOptions = "detect_leaks=0";

std::map<std::string, std::string> WindowEnvironment(const std::string& display) {
  return {{"UNCHAINED_FRONTEND", "window"},
          {"DISPLAY", display},
          {"WAYLAND_DISPLAY", ""},
          {"SDL_VIDEODRIVER", "x11"},
          {"ASAN_OPTIONS", kAsanOptions}};
}

TEST(WindowFallback, AWindowThatCannotOpenLeavesTheProgramHeadlessAndSaysWhy) {
  const auto dir = FreshDirectory("fallback");
  std::ofstream(dir / "s.script") << "wait-key\nkey x\nwait-key\nkey Escape\n";
  auto env = WindowEnvironment(":65000");  // no X server there
  env["UNCHAINED_SCRIPT"] = "s.script";
  env["UNCHAINED_MOUSE"] = "none";
  Process run("keyecho", dir, env);
  EXPECT_EQ(run.WaitForExit(kPatience), 3) << run.err();
  EXPECT_EQ(run.out(), "keyecho ready, mouse absent\nkey 120\nbye\n");
  EXPECT_NE(run.err().find("no window"), std::string::npos) << run.err();
  EXPECT_NE(run.err().find("running headless"), std::string::npos) << run.err();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xwd", X_OK) != 0) {
      GTEST_SKIP() << "xdotool or xwd is not installed (scripts/setup installs them)";
    }
    // A 1280x1024 desktop gives a 960x720 window: three times 320x240.
    x_ = std::make_unique<XSession>(1280, 1024);
    if (!x_->ok()) GTEST_SKIP() << "no X server for the window: " << x_->why();
  }

  // Starts the program in a window and waits for the window and its first line.
  std::unique_ptr<Process> Start(const std::string& program, const std::filesystem::path& dir,
                                 std::map<std::string, std::string> env,
                                 const std::string& first_line) {
    for (const auto& [name, value] : WindowEnvironment(x_->display())) env.emplace(name, value);
    auto process = std::make_unique<Process>(program, dir, env);
    const auto window = FindWindow(*x_, program, kPatience);
    EXPECT_TRUE(window.has_value()) << "no window named " << program << "; " << process->err();
    if (window) window_ = *window;
    EXPECT_TRUE(process->WaitForOutput(first_line, kPatience)) << process->out() << process->err();
    return process;
  }

  void Xdotool(const std::string& arguments) {
    ASSERT_EQ(x_->Run("xdotool " + arguments), 0) << "xdotool " << arguments;
  }

  std::unique_ptr<XSession> x_;
  std::string window_;
};

TEST_F(WindowTest, KeysAndMouseReachTheProgramAsAUsKeyboardAndASerialMouseGiveThem) {
  const auto dir = FreshDirectory("keys");
  // One mickey per host pixel, not the window's one-to-one default.
  auto keyecho = Start("keyecho", dir, {{"UNCHAINED_MICKEYS_PER_PIXEL", "1"}},
                       "keyecho ready, mouse present\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  std::this_thread::sleep_for(milliseconds(300));  // the focus captures the pointer
  Xdotool("mousemove_relative --sync 16 8");
  // Shift and Ctrl are held by the host and seen by the BIOS through their own
  // make and break codes; F1 and Up are extended keys (0, then the scan code).
  Xdotool("key --delay 40 a shift+b Return F1 ctrl+c Up");
  ASSERT_TRUE(keyecho->WaitForOutput("key 72 ", kPatience)) << keyecho->out();
  Xdotool("mousedown 1");
  Xdotool("key x");
  ASSERT_TRUE(keyecho->WaitForOutput("key 120 ", kPatience)) << keyecho->out();
  Xdotool("mouseup 1");
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  // 16 mickeys right move 16 pixels, 8 down move 4 (8 and 16 mickeys per 8 pixels).
  EXPECT_EQ(keyecho->out(),
            "keyecho ready, mouse present\n"
            "key 97 mouse 336 104 0\n"
            "key 66 mouse 336 104 0\n"
            "key 13 mouse 336 104 0\n"
            "key 0 mouse 336 104 0\n"
            "key 59 mouse 336 104 0\n"
            "key 3 mouse 336 104 0\n"
            "key 0 mouse 336 104 0\n"
            "key 72 mouse 336 104 0\n"
            "key 120 mouse 336 104 1\n"
            "bye\n");
}

// The largest difference of one colour channel between the mean colours of
// matching blocks: the picture is cut into a grid, and each block of the
// capture is compared with the part of the window that shows it.
int BlockDifference(const Picture& window, const Picture& capture) {
  constexpr int kGrid = 40;
  // Every mode fills the 4:3 picture, centred.
  int pw = window.width, ph = window.height, px = 0, py = 0;
  if (pw * 3 > ph * 4) {
    pw = ph * 4 / 3;
    px = (window.width - pw) / 2;
  } else {
    ph = pw * 3 / 4;
    py = (window.height - ph) / 2;
  }
  auto mean = [](const Picture& p, int x0, int x1, int y0, int y1, int channel) {
    int64_t sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) sum += (p.at(x, y) >> (8 * channel)) & 0xFF;
    }
    return static_cast<int>(sum / std::max(1, (x1 - x0) * (y1 - y0)));
  };
  int worst = 0;
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      for (int c = 0; c < 3; ++c) {
        const int a = mean(capture, i * capture.width / kGrid, (i + 1) * capture.width / kGrid,
                           j * capture.height / kGrid, (j + 1) * capture.height / kGrid, c);
        const int b = mean(window, px + i * pw / kGrid, px + (i + 1) * pw / kGrid,
                           py + j * ph / kGrid, py + (j + 1) * ph / kGrid, c);
        worst = std::max(worst, std::abs(a - b));
      }
    }
  }
  return worst;
}

TEST_F(WindowTest, TheWindowShowsTheFrameTheHeadlessCaptureShowsScaledTo4By3) {
  // The screen headless first, at several frames: the cursor blinks (8 frames
  // on, 8 off) and the window may show either phase.
  const auto headless = FreshDirectory("picture-headless");
  std::string script = "wait-key\ncapture before.png\nkey a\nkey b\nkey Enter\nwait-key\n";
  constexpr int kPhases = 6;
  for (int i = 0; i < kPhases; ++i) {
    script += "capture phase" + std::to_string(i) + ".png\nsleep 40\n";
  }
  script += "key Escape\n";
  std::ofstream(headless / "s.script") << script;
  Process run("keyecho", headless,
              {{"UNCHAINED_FRONTEND", "headless"},
               {"UNCHAINED_SCRIPT", "s.script"},
               {"UNCHAINED_MOUSE", "none"}});
  ASSERT_EQ(run.WaitForExit(kPatience), 3) << run.err();
  std::vector<Picture> phases;
  for (int i = 0; i < kPhases; ++i) {
    const auto capture = ReadPng(headless / ("phase" + std::to_string(i) + ".png"));
    ASSERT_TRUE(capture.has_value()) << "phase " << i;
    phases.push_back(*capture);
  }
  const auto before = ReadPng(headless / "before.png");
  ASSERT_TRUE(before.has_value());

  const auto dir = FreshDirectory("picture");
  auto keyecho = Start("keyecho", dir, {{"UNCHAINED_MOUSE", "none"}}, "mouse absent\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  Xdotool("key --delay 40 a b Return");
  ASSERT_TRUE(keyecho->WaitForOutput("key 13\n", kPatience)) << keyecho->out();
  // Nearest scaling may take a block edge from its neighbour: a few levels.
  constexpr int kTolerance = 16;
  // The last line reaches the window at its next present; a loaded host may take a while.
  int best = 256;
  std::optional<Picture> shot;
  for (int attempt = 0; attempt < 30 && best > kTolerance; ++attempt) {
    std::this_thread::sleep_for(milliseconds(100));
    std::string why;
    shot = Screenshot(*x_, window_, &why);
    ASSERT_TRUE(shot.has_value()) << why;
    for (const Picture& phase : phases) best = std::min(best, BlockDifference(*shot, phase));
  }
  EXPECT_EQ(shot->width * 3, shot->height * 4) << "the window opens at 4:3";
  EXPECT_LE(best, kTolerance) << "the window differs from every headless capture";
  // The comparison sees what matters: the screen before the keys differs.
  EXPECT_GT(BlockDifference(*shot, *before), 40);
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
}

// By default the PC's pointer keeps up with the host's across the picture: in
// the 960x720 window the 80x25 text screen spans 640x200 pointer coordinates,
// so a quarter of the picture's width (240 host pixels) is 160 of them and a
// quarter of its height (180) is 50; half the width from the middle is the edge.
TEST_F(WindowTest, ThePcPointerFollowsTheHostPointerOneToOne) {
  const auto dir = FreshDirectory("one-to-one");
  auto keyecho = Start("keyecho", dir, {}, "keyecho ready, mouse present\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  std::this_thread::sleep_for(milliseconds(300));  // the focus captures the pointer
  Xdotool("mousemove_relative --sync 240 180");
  Xdotool("key a");
  ASSERT_TRUE(keyecho->WaitForOutput("key 97 ", kPatience)) << keyecho->out();
  Xdotool("mousemove_relative --sync -- -720 -180");
  Xdotool("key b");
  ASSERT_TRUE(keyecho->WaitForOutput("key 98 ", kPatience)) << keyecho->out();
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  EXPECT_EQ(keyecho->out(),
            "keyecho ready, mouse present\n"
            "key 97 mouse 480 150 0\n"
            "key 98 mouse 0 100 0\n"
            "bye\n");
}

// Polls `done` until it holds or kPatience has passed; whether it held.
bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

bool WaitForFile(const std::filesystem::path& path) {
  return WaitUntil([&path] { return std::filesystem::exists(path); });
}

bool HasColour(const Picture& picture, uint32_t colour) {
  return std::find(picture.pixels.begin(), picture.pixels.end(), colour) != picture.pixels.end();
}

// The notice's panel: dark blue, one glyph (3 x 8 pixels in a 960x720 window)
// in from the picture's top left corner; no VGA text colour is this blue.
constexpr uint32_t kPanel = 0x000060;

TEST_F(WindowTest, F12SavesNumberedCapturesAndTheNoticeIsTheWindowsOnly) {
  const auto dir = FreshDirectory("f12");
  auto keyecho =
      Start("keyecho", dir, {{"UNCHAINED_CAPTURE_DIR", "caps"}}, "keyecho ready, mouse present\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  Xdotool("key F12");
  ASSERT_TRUE(WaitForFile(dir / "caps/keyecho-0001.png")) << keyecho->err();
  std::this_thread::sleep_for(milliseconds(200));  // a host frame or two
  std::string why;
  const auto with_notice = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(with_notice.has_value()) << why;
  EXPECT_EQ(with_notice->at(30, 30), kPanel);
  EXPECT_TRUE(HasColour(*with_notice, 0xFFFFFF)) << "the notice's text";
  const auto capture = ReadPng(dir / "caps/keyecho-0001.png");
  ASSERT_TRUE(capture.has_value());
  EXPECT_FALSE(HasColour(*capture, kPanel)) << "the notice is not in the capture";
  Xdotool("key F12");
  ASSERT_TRUE(WaitForFile(dir / "caps/keyecho-0002.png")) << keyecho->err();
  // The notice goes after two seconds.
  std::this_thread::sleep_for(milliseconds(2600));
  const auto after = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(after.has_value()) << why;
  EXPECT_FALSE(HasColour(*after, kPanel));
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  // F12 is the window's: the program saw only Escape.
  EXPECT_EQ(keyecho->out(), "keyecho ready, mouse present\nbye\n");
  EXPECT_NE(keyecho->err().find("saved caps/keyecho-0001.png"), std::string::npos)
      << keyecho->err();
}

// Waits until the program's standard error holds `text`.
bool WaitForMessage(const Process& process, const std::string& text) {
  return WaitUntil([&] { return process.err().find(text) != std::string::npos; });
}

// Whether any picture of the GIF has the colour; nullopt when it does not decode.
std::optional<bool> GifHasColour(const std::filesystem::path& path, uint32_t colour) {
  const support::DecodedGif gif = support::ReadGif(path);
  if (gif.pictures.empty()) return std::nullopt;
  for (const support::GifPicture& picture : gif.pictures) {
    if (std::find(picture.rgb.begin(), picture.rgb.end(), colour) != picture.rgb.end()) return true;
  }
  return false;
}

TEST_F(WindowTest, CtrlF5RecordsAndTheEndOfTheProgramFinishesARecording) {
  const auto dir = FreshDirectory("ctrlf5");
  auto keyecho =
      Start("keyecho", dir, {{"UNCHAINED_CAPTURE_DIR", "caps"}}, "keyecho ready, mouse present\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  Xdotool("key ctrl+F5");
  ASSERT_TRUE(WaitForMessage(*keyecho, "recording caps/keyecho-0001.gif")) << keyecho->err();
  std::this_thread::sleep_for(milliseconds(200));
  std::string why;
  const auto with_notice = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(with_notice.has_value()) << why;
  EXPECT_EQ(with_notice->at(30, 30), kPanel);
  Xdotool("key ctrl+F5");
  ASSERT_TRUE(WaitForMessage(*keyecho, "recorded caps/keyecho-0001.gif")) << keyecho->err();
  EXPECT_EQ(GifHasColour(dir / "caps/keyecho-0001.gif", kPanel), std::optional<bool>(false))
      << "the notice is not in the recording";
  // The second runs until the program ends.
  Xdotool("key ctrl+F5");
  ASSERT_TRUE(WaitForMessage(*keyecho, "recording caps/keyecho-0002.gif")) << keyecho->err();
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  EXPECT_EQ(keyecho->out(), "keyecho ready, mouse present\nbye\n");
  EXPECT_EQ(GifHasColour(dir / "caps/keyecho-0002.gif", kPanel), std::optional<bool>(false))
      << keyecho->err();
}

TEST_F(WindowTest, CtrlF1ShowsTheHelpUntilAKeyAndNeitherKeyReachesThePc) {
  const auto dir = FreshDirectory("help");
  auto keyecho =
      Start("keyecho", dir, {{"UNCHAINED_MOUSE", "none"}}, "keyecho ready, mouse absent\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  std::string why;
  const auto before = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(before.has_value()) << why;
  EXPECT_FALSE(HasColour(*before, kPanel));
  Xdotool("key ctrl+F1");
  std::this_thread::sleep_for(milliseconds(300));
  const auto help = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(help.has_value()) << why;
  EXPECT_EQ(help->at(30, 30), kPanel);
  // A help of nine lines: the panel reaches well down the picture.
  EXPECT_EQ(help->at(30, 30 + 10 * 24), kPanel);
  Xdotool("key x");
  std::this_thread::sleep_for(milliseconds(300));
  const auto closed = Screenshot(*x_, window_, &why);
  ASSERT_TRUE(closed.has_value()) << why;
  EXPECT_FALSE(HasColour(*closed, kPanel));
  Xdotool("key y Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  EXPECT_EQ(keyecho->out(), "keyecho ready, mouse absent\nkey 121\nbye\n");
}

// Without a window manager (as here) the window itself takes the whole
// 1280x1024 desktop; the help's panel, one glyph in from the picture's corner,
// shows where the 4:3 picture is: 1280x960, 32 rows down, 4 pixels a pixel.
TEST_F(WindowTest, AltEnterShowsTheWholePictureCentredFullScreenAndBackEachTime) {
  const auto dir = FreshDirectory("full");
  auto keyecho =
      Start("keyecho", dir, {{"UNCHAINED_MOUSE", "none"}}, "keyecho ready, mouse absent\n");
  ASSERT_FALSE(window_.empty());
  Xdotool("windowfocus --sync " + window_);
  const auto look = [&](int width, int height, int panel_x, int panel_y) {
    Xdotool("key ctrl+F1");
    std::this_thread::sleep_for(milliseconds(500));
    std::string why;
    const auto shot = Screenshot(*x_, window_, &why);
    ASSERT_TRUE(shot.has_value()) << why;
    EXPECT_EQ(shot->width, width);
    EXPECT_EQ(shot->height, height);
    EXPECT_EQ(shot->at(panel_x, panel_y), kPanel);
    EXPECT_NE(shot->at(panel_x - 1, panel_y), kPanel);
    EXPECT_NE(shot->at(panel_x, panel_y - 1), kPanel);
    Xdotool("key shift");
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Xdotool("key alt+Return");
    std::this_thread::sleep_for(milliseconds(1000));
    look(1280, 1024, 32, 32 + 32);
    Xdotool("key alt+Return");
    std::this_thread::sleep_for(milliseconds(1000));
    look(960, 720, 24, 24);
  }
  Xdotool("key Escape");
  EXPECT_EQ(keyecho->WaitForExit(kPatience), 3) << keyecho->err();
  EXPECT_EQ(keyecho->out(), "keyecho ready, mouse absent\nbye\n");
}

// Xvfb has no GPU: Mesa's GL there is software, and its renderer's threads
// (one per host core and more) go once the window settles on SDL's own renderer.
TEST_F(WindowTest, UnderASoftwareGlTheProgramRunsOnItsOneThread) {
  const auto dir = FreshDirectory("threads");
  auto exitecho = Start("exitecho", dir, {}, "exitecho ready\n");
  ASSERT_FALSE(window_.empty());
  const auto tasks = std::filesystem::path("/proc") / std::to_string(exitecho->pid()) / "task";
  std::vector<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    threads.push_back(name);
  }
  EXPECT_EQ(threads, std::vector<std::string>{"exitecho"});
  std::string why;
  ASSERT_TRUE(SendCloseRequest(*x_, window_, &why)) << why;
  EXPECT_EQ(exitecho->WaitForExit(kPatience), 255) << exitecho->err();
}

TEST_F(WindowTest, ClosingTheWindowRunsTheExitChainAndEndsWith255) {
  const auto dir = FreshDirectory("close");
  auto exitecho = Start("exitecho", dir, {}, "exitecho ready\n");
  ASSERT_FALSE(window_.empty());
  std::string why;
  ASSERT_TRUE(SendCloseRequest(*x_, window_, &why)) << why;
  EXPECT_EQ(exitecho->WaitForExit(kPatience), 255) << exitecho->err();
  EXPECT_EQ(exitecho->out(), "exitecho ready\nexit procedure ran\n");
}

TEST_F(WindowTest, AQuitFromTheHostEndsTheSameWay) {
  const auto dir = FreshDirectory("quit");
  auto exitecho = Start("exitecho", dir, {}, "exitecho ready\n");
  ASSERT_FALSE(window_.empty());
  // SDL turns SIGTERM into its quit event, as it does Ctrl+C in the terminal.
  ASSERT_EQ(kill(exitecho->pid(), SIGTERM), 0);
  EXPECT_EQ(exitecho->WaitForExit(kPatience), 255) << exitecho->err();
  EXPECT_EQ(exitecho->out(), "exitecho ready\nexit procedure ran\n");
}

}  // namespace
}  // namespace platform::testing
