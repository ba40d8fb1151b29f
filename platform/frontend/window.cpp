#include "platform/frontend/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/core/machine.h"
#include "platform/dos/mouse_driver.h"
#include "platform/exit_codes.h"
#include "platform/frontend/png.h"
#include "platform/frontend/screen_recorder.h"
#include "platform/frontend/window_overlay.h"
#include "platform/pc.h"
#include "platform/vga/scanout.h"

namespace platform::frontend {
namespace {

using Clock = std::chrono::steady_clock;

// Virtual time may fall this far behind wall time (a program that asks more
// than the host gives) before the pace lets the difference go, so that a fade
// started later still lasts as long as it should.
constexpr Nanoseconds kMaxLagNs = 100'000'000;
// A present counts as on time this much before its host frame is due: the
// emulated retraces (70 Hz) do not fall on the host's vertical blanks.
constexpr Nanoseconds kPresentSlackNs = 2'000'000;
constexpr int kDefaultRefreshHz = 60;
// The longest sleep between two looks at the host's events while pacing.
constexpr Nanoseconds kNapMs = 5;
// The window starts as the largest whole multiple of 320x240 that fits in this
// share of the desktop.
constexpr int kDesktopSharePercent = 85;
// How long the notice of a saved capture stays on the picture.
constexpr auto kNoticeTime = std::chrono::seconds(2);

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the renderer string

// An OpenGL renderer that is itself software (Mesa's llvmpipe under Xvfb or a
// remote X) costs a pool of threads and more copies than SDL's own software
// renderer, for the same picture.
bool IsSoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(kGlRenderer);
  if (!name) return false;
  const std::string_view text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != text.npos || text.find("softpipe") != text.npos ||
         text.find("Software Rasterizer") != text.npos;
}

Nanoseconds Since(Clock::time_point t) {
  return static_cast<Nanoseconds>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count());
}

}  // namespace

bool WindowAvailable(std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (why) *why = SDL_GetError();
    SDL_Quit();
    return false;
  }
  return true;
}

struct WindowFrontEnd::Impl {
  Impl(Pc& pc, std::string name, const Settings& settings)
      : pc_(pc), name_(std::move(name)), settings_(settings) {}
  ~Impl();

  bool Open(std::string* error);
  bool Create(int scale, std::string* error);
  void Destroy();
  void OnRetrace();
  void OnIdle(Nanoseconds until);
  // Sleeps while virtual time `target` is ahead of wall time, taking host
  // events meanwhile; returns early on input when `wake_on_input`.
  void Pace(Nanoseconds target, bool wake_on_input);
  bool PumpEvents();  // true when any event was input for the PC
  bool Handle(const SDL_Event& event);
  bool HandleKey(const SDL_KeyboardEvent& key);
  bool HandleButton(const SDL_MouseButtonEvent& button);
  void AddMotion(int dx, int dy);
  void FlushMotion();
  void EndIfClosed();
  void Present();
  void Draw();
  void DrawOverlay(const std::vector<std::string>& lines, const SDL_Rect& picture);
  void UpdateTitle();
  void SetCapture(bool on);
  void ToggleFullScreen();
  void SaveCapture();
  void ToggleRecording();
  void ShowNotice(std::string text);

  Pc& pc_;
  std::string name_;
  Settings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0, texture_height_ = 0;
  vga::Frame frame_;           // what the window shows now
  uint64_t rendered_key_ = 0;  // scan-out's picture key of that frame
  bool rendered_once_ = false;
  bool redraw_ = true;  // the window needs drawing even if the frame is the same
  std::string mode_;    // DescribeMode of the frame on display
  std::string title_;

  Clock::time_point wall_start_;
  Nanoseconds virtual_start_ = 0;
  Clock::time_point next_present_;
  Nanoseconds host_frame_ns_ = 1'000'000'000 / kDefaultRefreshHz;

  bool focused_ = false;
  bool captured_ = false;
  bool released_by_user_ = false;
  // Mickeys not yet sent, as fractions: exact, so that a move across the picture
  // ends on the pixel it should.
  MickeyFraction motion_x_, motion_y_;
  std::array<bool, SDL_NUM_SCANCODES> kept_{};  // keys whose press the window kept

  SDL_Rect windowed_{};     // the window's place before full screen
  bool unmanaged_ = false;  // no window manager frames it: full screen is ours to do
  bool help_ = false;       // the help for the window's keys is over the picture
  std::string notice_;      // over the picture until notice_until_
  Clock::time_point notice_until_;

  bool closing_ = false;
  bool exit_thrown_ = false;
  // Last, so that a recording still running is written before the rest goes.
  ScreenRecorder recorder_{pc_};
};

WindowFrontEnd::Impl::~Impl() {
  pc_.vga().set_retrace_listener(nullptr);
  pc_.machine().set_idle_hook(nullptr);
  pc_.keyboard().set_wait_listener(nullptr);
  if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  Destroy();
  SDL_Quit();
}

void WindowFrontEnd::Impl::Destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool WindowFrontEnd::Impl::Create(int scale, std::string* error) {
  // Made hidden and shown once its renderer is settled, so that the window the
  // user (and a test's xdotool) sees is made only once.
  window_ = SDL_CreateWindow(name_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             320 * scale, 240 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ && !std::getenv("SDL_RENDER_DRIVER") && IsSoftwareGl(renderer_)) {
    // Mesa keeps its renderer's threads (some 30 on a big host) until the display
    // connection that loaded it closes: video starts again on a new connection
    // that never loads GL, with SDL's own renderer, also the faster one here.
    Destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    return Create(scale, error);
  }
  if (!renderer_) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_ShowWindow(window_);
  return true;
}

bool WindowFrontEnd::Impl::Open(std::string* error) {
  if (!WindowAvailable(error)) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const int scale = std::max(1, std::min(desktop.w * kDesktopSharePercent / 100 / 320,
                                         desktop.h * kDesktopSharePercent / 100 / 240));
  if (!Create(scale, error)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
      mode.refresh_rate > 0) {
    host_frame_ns_ = 1'000'000'000 / mode.refresh_rate;
  }
  // The window reads keys as scan codes; no text input, no input method.
  SDL_StopTextInput();

  wall_start_ = Clock::now();
  virtual_start_ = pc_.machine().now();
  next_present_ = wall_start_;
  pc_.vga().set_retrace_listener([this] { OnRetrace(); });
  pc_.machine().set_idle_hook([this](Nanoseconds until) { OnIdle(until); });
  pc_.keyboard().set_wait_listener([this](bios::KeyWait) {
    // A key read in the exit chain after the window closed would never end.
    if (closing_) throw ProgramExit{kExitWindowClosed};
  });
  Present();
  return true;
}

void WindowFrontEnd::Impl::OnRetrace() {
  recorder_.OnRetrace();
  Pace(pc_.machine().now(), false);
  PumpEvents();
  FlushMotion();
  EndIfClosed();
  const Clock::time_point now = Clock::now();
  if (now + std::chrono::nanoseconds(kPresentSlackNs) >= next_present_) {
    next_present_ = std::max(next_present_ + std::chrono::nanoseconds(host_frame_ns_), now);
    Present();
  }
}

void WindowFrontEnd::Impl::OnIdle(Nanoseconds until) {
  Pace(until, true);
  FlushMotion();
  EndIfClosed();
}

void WindowFrontEnd::Impl::Pace(Nanoseconds target, bool wake_on_input) {
  if (closing_) return;  // the exit chain runs as fast as it can
  const Nanoseconds virtual_elapsed = target - virtual_start_;
  Nanoseconds wall = Since(wall_start_);
  if (wall > virtual_elapsed + kMaxLagNs) {
    wall_start_ += std::chrono::nanoseconds(wall - virtual_elapsed - kMaxLagNs);
    wall = virtual_elapsed + kMaxLagNs;
  }
  while (virtual_elapsed > wall) {
    // Less than a millisecond ahead is left to the next pace.
    const Nanoseconds ahead_ms = (virtual_elapsed - wall) / 1'000'000;
    if (ahead_ms <= 0) return;
    // Short naps with the events looked at in between, not SDL_WaitEventTimeout:
    // its wake-up message goes out on a second X connection and may reach the
    // server after the window is gone, which Xlib punishes with exit(1).
    SDL_Delay(static_cast<Uint32>(std::min(ahead_ms, kNapMs)));
    const bool input = PumpEvents();
    EndIfClosed();
    if (input && wake_on_input) return;
    wall = Since(wall_start_);
  }
}

bool WindowFrontEnd::Impl::PumpEvents() {
  bool input = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) input = Handle(event) || input;
  return input;
}

bool WindowFrontEnd::Impl::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closing_ = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closing_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          if (!released_by_user_) SetCapture(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          SetCapture(false);
          break;
        default:  // shown, exposed, resized: draw again
          redraw_ = true;
          break;
      }
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return HandleKey(event.key);
    case SDL_MOUSEMOTION:
      if (!captured_) return false;
      AddMotion(event.motion.xrel, event.motion.yrel);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return HandleButton(event.button);
    default:
      return false;
  }
}

bool WindowFrontEnd::Impl::HandleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const SDL_Scancode code = key.keysym.scancode;
  if (code < 0 || code >= SDL_NUM_SCANCODES) return false;
  if (!down && kept_[code]) {
    kept_[code] = false;
    return false;
  }
  if (down && help_) {
    // The key that closes the help is the window's too.
    kept_[code] = true;
    help_ = false;
    redraw_ = true;
    return false;
  }
  if (down) {
    const uint16_t mod = key.keysym.mod;
    if (code == SDL_SCANCODE_F1 && (mod & KMOD_CTRL) != 0) {
      kept_[code] = true;
      if (key.repeat == 0) {
        help_ = true;
        redraw_ = true;
      }
      return false;
    }
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (enter && (mod & KMOD_ALT) != 0) {
      kept_[code] = true;
      if (key.repeat == 0) ToggleFullScreen();
      return false;
    }
    if (code == SDL_SCANCODE_F5 && (mod & KMOD_CTRL) != 0) {
      kept_[code] = true;
      if (key.repeat == 0) ToggleRecording();
      return false;
    }
    if (code == SDL_SCANCODE_F12) {
      kept_[code] = true;
      if (key.repeat == 0) SaveCapture();
      return false;
    }
    if (code == SDL_SCANCODE_F10 && (mod & KMOD_CTRL) != 0) {
      kept_[code] = true;
      released_by_user_ = true;
      SetCapture(false);
      return false;
    }
  }
  FlushMotion();  // motion before the key arrives before it
  bios::Keyboard& keyboard = pc_.keyboard();
  if (code == SDL_SCANCODE_PAUSE) {
    // Pause sends its whole sequence on the press and nothing on the release.
    if (down && key.repeat == 0) {
      for (uint8_t b : kPauseMake) keyboard.SendScanCodes({b});
    }
    return true;
  }
  const std::optional<PcKey> pc_key = PcKeyFromSdlScancode(code);
  if (!pc_key) return false;
  // A held key repeats its make code, as the keyboard's typematic does.
  const auto byte = static_cast<uint8_t>(pc_key->make | (down ? 0 : bios::kBreakBit));
  if (pc_key->e0) {
    keyboard.SendScanCodes({bios::kPrefixE0, byte});
  } else {
    keyboard.SendScanCodes({byte});
  }
  return true;
}

bool WindowFrontEnd::Impl::HandleButton(const SDL_MouseButtonEvent& button) {
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  if (!captured_) {
    // A click in the window takes the pointer back; the click itself stays with the window.
    if (down && pc_.mouse()) {
      released_by_user_ = false;
      focused_ = true;
      SetCapture(true);
    }
    return false;
  }
  int pc_button = -1;
  if (button.button == SDL_BUTTON_LEFT) pc_button = 0;
  if (button.button == SDL_BUTTON_RIGHT) pc_button = 1;
  if (button.button == SDL_BUTTON_MIDDLE) pc_button = 2;
  if (pc_button < 0 || !pc_.mouse()) return false;
  FlushMotion();  // motion before the click arrives before it
  if (down) {
    pc_.mouse()->Press(pc_button);
  } else {
    pc_.mouse()->Release(pc_button);
  }
  return true;
}

void WindowFrontEnd::Impl::AddMotion(int dx, int dy) {
  MickeyFraction per_pixel_x{0, 1}, per_pixel_y{0, 1};
  if (settings_.mickeys_per_pixel_set) {
    per_pixel_x = per_pixel_y = FixedMickeys(settings_.mickeys_per_pixel);
  } else if (pc_.mouse()) {
    // The host pointer's motion in window points, as xrel and yrel give it.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const OverlayRect picture = PictureRect(w, h);
    const MouseDriver& mouse = *pc_.mouse();
    per_pixel_x = OneToOneMickeys(picture.w, mouse.screen_span_x(), mouse.ratio_x());
    per_pixel_y = OneToOneMickeys(picture.h, mouse.screen_span_y(), mouse.ratio_y());
  }
  platform::frontend::AddMotion(motion_x_, per_pixel_x, dx);
  platform::frontend::AddMotion(motion_y_, per_pixel_y, dy);
}

void WindowFrontEnd::Impl::FlushMotion() {
  const int dx = TakeWholeMickeys(motion_x_);
  const int dy = TakeWholeMickeys(motion_y_);
  if ((dx != 0 || dy != 0) && pc_.mouse()) pc_.mouse()->Move(dx, dy);
}

void WindowFrontEnd::Impl::EndIfClosed() {
  if (!closing_ || exit_thrown_) return;
  exit_thrown_ = true;
  throw ProgramExit{kExitWindowClosed};
}

// A window manager makes the window full screen and gives its old place back.
// Without one, X gives the window the desktop's size but leaves it where it
// was, and keeps that size after: the window is moved and sized here instead.
void WindowFrontEnd::Impl::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full) {
    SDL_SetWindowFullscreen(window_, 0);
    if (unmanaged_) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
  } else {
    // Only a window manager's frame has borders.
    int top = 0, left = 0, bottom = 0, right = 0;
    unmanaged_ = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
                 (top | left | bottom | right) == 0;
    SDL_Rect desktop{};
    if (unmanaged_ &&
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &desktop) == 0) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window_, desktop.x, desktop.y);
      SDL_SetWindowSize(window_, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  redraw_ = true;
}

void WindowFrontEnd::Impl::SetCapture(bool on) {
  if (on && (!pc_.mouse() || !focused_)) return;
  if (on == captured_) return;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) return;
  captured_ = on;
  motion_x_ = motion_y_ = {};
  UpdateTitle();
}

void WindowFrontEnd::Impl::Present() {
  const vga::VgaState& state = pc_.vga().picture();
  const uint64_t frame_number = pc_.vga().retraces();
  // An idle program leaves the picture as it was: one comparison per host
  // frame instead of a render and an upload.
  const uint64_t key = vga::PictureKey(state, frame_number);
  const bool same = rendered_once_ && key == rendered_key_;
  if (!notice_.empty() && Clock::now() >= notice_until_) {
    notice_.clear();
    redraw_ = true;
  }
  if (same && !redraw_) return;
  if (!same) {
    vga::RenderFrame(state, frame_number, frame_);
    rendered_key_ = key;
    rendered_once_ = true;
    mode_ = vga::DescribeMode(state);
    UpdateTitle();
  }
  Draw();
}

void WindowFrontEnd::Impl::Draw() {
  redraw_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (frame_.width > 0 && frame_.height > 0) {
    if (!texture_ || texture_width_ != frame_.width || texture_height_ != frame_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      // RGB888 is 0x00RRGGBB in a 32-bit word, as the frame holds it.
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   frame_.width, frame_.height);
      texture_width_ = frame_.width;
      texture_height_ = frame_.height;
    }
    if (texture_) {
      SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
      // Every mode fills the 4:3 picture of the monitor, centred in the window.
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      const OverlayRect place = PictureRect(w, h);
      const SDL_Rect picture{place.x, place.y, place.w, place.h};
      SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
      if (help_) {
        DrawOverlay(WindowHelpLines(), picture);
      } else if (!notice_.empty()) {
        DrawOverlay({notice_}, picture);
      }
    }
  }
  SDL_RenderPresent(renderer_);
}

// Text in the window over the scaled picture, at the picture's own pixel size.
void WindowFrontEnd::Impl::DrawOverlay(const std::vector<std::string>& lines,
                                       const SDL_Rect& picture) {
  const int scale = std::max(1, picture.h / 240);
  const OverlayLayout layout =
      LayOutText(lines, {picture.x, picture.y, picture.w, picture.h}, scale);
  const SDL_Rect box{layout.box.x, layout.box.y, layout.box.w, layout.box.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 96, 255);
  SDL_RenderFillRect(renderer_, &box);
  std::vector<SDL_Rect> rects;
  rects.reserve(layout.pixels.size());
  for (const OverlayRect& r : layout.pixels) rects.push_back({r.x, r.y, r.w, r.h});
  SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
  SDL_RenderFillRects(renderer_, rects.data(), static_cast<int>(rects.size()));
}

void WindowFrontEnd::Impl::UpdateTitle() {
  std::string title = name_ + " - " + mode_;
  if (captured_) title += " - Ctrl+F10 releases the mouse";
  if (!captured_ && released_by_user_) title += " - click to capture the mouse";
  if (title == title_) return;
  title_ = std::move(title);
  SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowFrontEnd::Impl::SaveCapture() {
  std::error_code ec;
  std::filesystem::create_directories(settings_.capture_dir, ec);
  const std::filesystem::path path = NextCapturePath(settings_.capture_dir, name_);
  // The emulated screen as the PC shows it: the window's own text is never in it.
  vga::Frame frame;
  vga::RenderFrame(pc_.vga().state(), pc_.vga().retraces(), frame);
  recorder_.OnCapture(frame);
  std::string why;
  if (WritePng(path.string(), frame, &why)) {
    std::cerr << "unchained: saved " << path.string() << "\n";
    ShowNotice(CaptureNotice(path));
  } else {
    std::cerr << "unchained: " << path.string() << ": " << why << "\n";
    ShowNotice("capture failed: " + why);
  }
}

// The notice is drawn over the window's picture only, so never recorded.
void WindowFrontEnd::Impl::ShowNotice(std::string text) {
  notice_ = std::move(text);
  notice_until_ = Clock::now() + kNoticeTime;
  redraw_ = true;
}

void WindowFrontEnd::Impl::ToggleRecording() {
  std::string why;
  if (recorder_.recording()) {
    RecordingSummary summary;
    if (recorder_.Stop(&summary, &why)) {
      std::cerr << "unchained: recorded " << summary.ToString() << "\n";
      ShowNotice(CaptureNotice(summary.path));
    } else {
      std::cerr << "unchained: " << why << "\n";
      ShowNotice("recording failed: " + why);
    }
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(settings_.capture_dir, ec);
  const std::filesystem::path path = NextCapturePath(settings_.capture_dir, name_, ".gif");
  if (recorder_.Start(path, &why)) {
    std::cerr << "unchained: recording " << path.string() << "\n";
    ShowNotice(RecordingNotice(path));
  } else {
    std::cerr << "unchained: " << why << "\n";
    ShowNotice("recording failed: " + why);
  }
}

WindowFrontEnd::WindowFrontEnd(Pc& pc, std::string program_name, const Settings& settings)
    : impl_(std::make_unique<Impl>(pc, std::move(program_name), settings)) {}

WindowFrontEnd::~WindowFrontEnd() = default;

bool WindowFrontEnd::Open(std::string* error) { return impl_->Open(error); }

}  // namespace platform::frontend
