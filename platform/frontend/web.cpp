#include "platform/frontend/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/bios/keyboard.h"
#include "platform/core/machine.h"
#include "platform/dos/mouse_driver.h"
#include "platform/frontend/headless.h"
#include "platform/frontend/pc_keys.h"
#include "platform/frontend/pixel_bytes.h"
#include "platform/frontend/web_query.h"
#include "platform/frontend/window.h"
#include "platform/frontend/window_overlay.h"
#include "platform/pc.h"
#include "platform/vga/scanout.h"

// The page's side, in web_library.js.
extern "C" {
void unchained_page_sleep(int ms);
char* unchained_page_query();
int unchained_page_take_event(char* code, int code_size, int* values);
int unchained_page_frame_due();
void unchained_page_present(const uint8_t* rgba, int width, int height, const char* mode);
void unchained_page_state(int waiting_for_key, double virtual_ms);
void unchained_page_capture(const char* name, const uint8_t* rgba, int width, int height);
void unchained_page_picture(const uint8_t* rgba, int width, int height);
void unchained_page_ended(int code);
void unchained_picture();
}

namespace platform::frontend {
namespace {

// As in the window: how far virtual time may fall behind wall time.
constexpr double kMaxLagMs = 100;
// Flat out, the browser still gets its turn this often.
constexpr double kYieldEveryMs = 15;

// What page.js queues: the kinds of event, as take_event returns them.
enum PageEvent : int {
  kNone = 0,
  kKeyDown = 1,
  kKeyUp = 2,
  kMotion = 3,
  kButtonDown = 4,
  kButtonUp = 5
};

// The frame as the canvas (and a PNG capture) holds it: R, G, B, 255.
void ToRgba(const vga::Frame& frame, std::vector<uint8_t>& rgba) {
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  rgba.resize(count * 4);
  PixelBytes<4>(std::span(frame.pixels).first(count), rgba.data());
}

// The page, for picture() from page.js; there is one machine.
PageFrontEnd* g_page = nullptr;

}  // namespace

// The page has no SDL window; settings.cpp asks.
bool WindowAvailable(std::string* why) {
  if (why) *why = "a web page has no window";
  return false;
}

bool TakePageParameters(bool* unpaced, std::string* error) {
  char* query = unchained_page_query();
  const std::string text = query ? query : "";
  std::free(query);
  const auto page = PageParametersFromQuery(text, error);
  if (!page) return false;
  for (const auto& [name, value] : page->environment) setenv(name.c_str(), value.c_str(), 1);
  *unpaced = page->unpaced;
  return true;
}

struct PageFrontEnd::Impl {
  Impl(Pc& pc, const Settings& settings, bool paced)
      : pc_(pc), settings_(settings), paced_(paced) {}

  void OnRetrace();
  void OnIdle(Nanoseconds until);
  void OnKeyWait(bios::KeyWait wait);
  // Sleeps while virtual time `target` is ahead of wall time; returns early on
  // input when `wake_on_input`.
  void Pace(Nanoseconds target, bool wake_on_input);
  void YieldIfDue();
  bool TakeEvents();  // true when any event was input for the PC
  void Key(const char* code, bool down);
  void Button(int button, bool down);
  // Pointer motion by dx, dy CSS pixels across a canvas of width x height.
  void Motion(int dx, int dy, int width, int height);
  void Present();
  void Report();
  // The frame the PC shows now, as a capture takes it, in buffers kept for the
  // next one; false when there is no picture.
  bool Snapshot();
  double VirtualMs() const { return static_cast<double>(pc_.machine().now()) / 1e6; }

  Pc& pc_;
  Settings settings_;
  bool paced_;
  HeadlessFrontEnd* script_ = nullptr;
  vga::Frame frame_;
  std::vector<uint8_t> rgba_;
  vga::Frame snapshot_;
  std::vector<uint8_t> snapshot_rgba_;
  std::string mode_;  // DescribeMode of the frame on the canvas
  uint64_t presented_key_ = 0;
  bool presented_once_ = false;

  double wall_start_ = 0;  // emscripten_get_now() at virtual_start_
  Nanoseconds virtual_start_ = 0;
  double last_yield_ = 0;

  bool waiting_ = false;    // the program is in a blocking key read
  bool wait_seen_ = false;  // a blocking wait since the last retrace
  MickeyFraction motion_x_{0, 1}, motion_y_{0, 1};
};

void PageFrontEnd::Impl::OnRetrace() {
  Pace(pc_.machine().now(), false);
  TakeEvents();
  waiting_ = wait_seen_;
  wait_seen_ = false;
  if (unchained_page_frame_due()) Present();
  Report();
}

void PageFrontEnd::Impl::OnIdle(Nanoseconds until) {
  Report();
  Pace(until, true);
}

void PageFrontEnd::Impl::OnKeyWait(bios::KeyWait wait) {
  if (wait == bios::KeyWait::kBlocking) wait_seen_ = waiting_ = true;
  if (script_ && !script_->exhausted()) script_->OnKeyWait(wait == bios::KeyWait::kBlocking);
}

void PageFrontEnd::Impl::Pace(Nanoseconds target, bool wake_on_input) {
  if (!paced_) {
    YieldIfDue();
    TakeEvents();
    return;
  }
  const double virtual_elapsed = static_cast<double>(target - virtual_start_) / 1e6;
  double wall = emscripten_get_now() - wall_start_;
  if (wall > virtual_elapsed + kMaxLagMs) {
    wall_start_ += wall - virtual_elapsed - kMaxLagMs;
    wall = virtual_elapsed + kMaxLagMs;
  }
  while (virtual_elapsed - wall >= 1) {
    // An event from the page wakes the sleep early (page.js).
    unchained_page_sleep(static_cast<int>(virtual_elapsed - wall));
    last_yield_ = emscripten_get_now();
    const bool input = TakeEvents();
    if (input && wake_on_input) return;
    wall = last_yield_ - wall_start_;
  }
  YieldIfDue();
}

void PageFrontEnd::Impl::YieldIfDue() {
  const double now = emscripten_get_now();
  if (now - last_yield_ < kYieldEveryMs) return;
  unchained_page_sleep(0);
  last_yield_ = emscripten_get_now();
}

bool PageFrontEnd::Impl::TakeEvents() {
  bool input = false;
  char code[32];
  int values[4];
  for (;;) {
    const int kind = unchained_page_take_event(code, sizeof code, values);
    if (kind == kNone) break;
    switch (kind) {
      case kKeyDown:
      case kKeyUp:
        Key(code, kind == kKeyDown);
        break;
      case kMotion:
        Motion(values[0], values[1], values[2], values[3]);
        break;
      case kButtonDown:
      case kButtonUp:
        Button(values[0], kind == kButtonDown);
        break;
      default:
        break;
    }
    input = true;
  }
  if (input) waiting_ = wait_seen_ = false;
  return input;
}

void PageFrontEnd::Impl::Key(const char* code, bool down) {
  bios::Keyboard& keyboard = pc_.keyboard();
  if (std::string_view(code) == "Pause") {
    if (down) {
      for (uint8_t b : kPauseMake) keyboard.SendScanCodes({b});
    }
    return;
  }
  const std::optional<PcKey> key = PcKeyFromCode(code);
  if (!key) return;
  const auto byte = static_cast<uint8_t>(key->make | (down ? 0 : bios::kBreakBit));
  if (key->e0) {
    keyboard.SendScanCodes({bios::kPrefixE0, byte});
  } else {
    keyboard.SendScanCodes({byte});
  }
}

void PageFrontEnd::Impl::Motion(int dx, int dy, int width, int height) {
  if (!pc_.mouse()) return;
  MouseDriver& mouse = *pc_.mouse();
  MickeyFraction per_x = FixedMickeys(settings_.mickeys_per_pixel);
  MickeyFraction per_y = per_x;
  if (!settings_.mickeys_per_pixel_set) {
    // One to one across the picture, as in the window.
    per_x = OneToOneMickeys(std::max(1, width), mouse.screen_span_x(), mouse.ratio_x());
    per_y = OneToOneMickeys(std::max(1, height), mouse.screen_span_y(), mouse.ratio_y());
  }
  AddMotion(motion_x_, per_x, dx);
  AddMotion(motion_y_, per_y, dy);
  const int mx = TakeWholeMickeys(motion_x_);
  const int my = TakeWholeMickeys(motion_y_);
  if (mx != 0 || my != 0) mouse.Move(mx, my);
}

void PageFrontEnd::Impl::Button(int button, bool down) {
  if (!pc_.mouse() || button < 0 || button > 2) return;
  if (down) {
    pc_.mouse()->Press(button);
  } else {
    pc_.mouse()->Release(button);
  }
}

void PageFrontEnd::Impl::Present() {
  const vga::VgaState& state = pc_.vga().picture();
  const uint64_t frame_number = pc_.vga().retraces();
  // An idle program leaves the picture as it was: no render, no upload.
  const uint64_t key = vga::PictureKey(state, frame_number);
  if (presented_once_ && key == presented_key_) return;
  vga::RenderFrame(state, frame_number, frame_);
  presented_key_ = key;
  presented_once_ = true;
  if (frame_.width <= 0 || frame_.height <= 0) return;
  ToRgba(frame_, rgba_);
  mode_ = vga::DescribeMode(state);
  unchained_page_present(rgba_.data(), frame_.width, frame_.height, mode_.c_str());
}

bool PageFrontEnd::Impl::Snapshot() {
  vga::RenderFrame(pc_.vga().state(), pc_.vga().retraces(), snapshot_);
  if (snapshot_.width <= 0 || snapshot_.height <= 0) return false;
  ToRgba(snapshot_, snapshot_rgba_);
  return true;
}

void PageFrontEnd::Impl::Report() { unchained_page_state(waiting_ ? 1 : 0, VirtualMs()); }

PageFrontEnd::PageFrontEnd(Pc& pc, const Settings& settings, bool paced)
    : impl_(std::make_unique<Impl>(pc, settings, paced)) {}

PageFrontEnd::~PageFrontEnd() {
  Pc& pc = impl_->pc_;
  pc.vga().set_retrace_listener(nullptr);
  pc.machine().set_idle_hook(nullptr);
  pc.keyboard().set_wait_listener(nullptr);
}

void PageFrontEnd::Open(HeadlessFrontEnd* script) {
  Impl& page = *impl_;
  page.script_ = script;
  page.wall_start_ = emscripten_get_now();
  page.last_yield_ = page.wall_start_;
  page.virtual_start_ = page.pc_.machine().now();
  page.pc_.vga().set_retrace_listener([&page] { page.OnRetrace(); });
  page.pc_.machine().set_idle_hook([&page](Nanoseconds until) { page.OnIdle(until); });
  page.pc_.keyboard().set_wait_listener([&page](bios::KeyWait wait) { page.OnKeyWait(wait); });
  g_page = this;
  page.Present();
  page.Report();
}

bool PageFrontEnd::Capture(const std::string& path, std::string* error) {
  Impl& page = *impl_;
  if (!page.Snapshot()) {
    if (error) *error = path + ": empty frame";
    return false;
  }
  const std::string name = std::filesystem::path(path).filename().string();
  unchained_page_capture(name.c_str(), page.snapshot_rgba_.data(), page.snapshot_.width,
                         page.snapshot_.height);
  return true;
}

void PageFrontEnd::KeepPicture() {
  Impl& page = *impl_;
  if (page.Snapshot()) {
    unchained_page_picture(page.snapshot_rgba_.data(), page.snapshot_.width,
                           page.snapshot_.height);
  }
}

void PageEnded(int code) { unchained_page_ended(code); }

void PageFrontEnd::Ended(int code) {
  impl_->Present();
  KeepPicture();  // what the page keeps showing
  g_page = nullptr;
  PageEnded(code);
}

}  // namespace platform::frontend

// page.js's picture(): the frame the PC shows now, as a capture would take it.
extern "C" EMSCRIPTEN_KEEPALIVE void unchained_picture() {
  if (platform::frontend::g_page) platform::frontend::g_page->KeepPicture();
}
