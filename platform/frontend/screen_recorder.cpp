#include "platform/frontend/screen_recorder.h"

#include <iostream>

#include "platform/core/machine.h"
#include "platform/pc.h"
#include "platform/vga/timing.h"
#include "platform/vga/vga.h"

namespace platform::frontend {

ScreenRecorder::ScreenRecorder(Pc& pc) : pc_(pc) {}

ScreenRecorder::~ScreenRecorder() {
  if (!recording_) return;
  RecordingSummary summary;
  std::string error;
  if (Stop(&summary, &error)) {
    std::cerr << "unchained: recorded " << summary.ToString() << "\n";
  } else {
    std::cerr << "unchained: " << error << "\n";
  }
}

bool ScreenRecorder::Start(const std::filesystem::path& path, std::string* error) {
  if (recording_) {
    if (error) *error = "a recording runs already (" + recording_->path().string() + ")";
    return false;
  }
  const vga::VideoTiming timing = pc_.vga().timing();
  RefreshRate refresh;
  if (timing.dots_per_frame() > 0) refresh = {timing.dot_clock_hz, timing.dots_per_frame()};
  failure_.clear();
  recording_ = std::make_unique<Recording>(path, pc_.machine().now(), refresh);
  vga::RenderFrame(pc_.vga().picture(), pc_.vga().retraces(), frame_);
  key_ = vga::PictureKey(pc_.vga().picture(), pc_.vga().retraces());
  if (!Show(frame_, false)) {
    if (error) *error = failure_;
    recording_.reset();
    return false;
  }
  return true;
}

bool ScreenRecorder::Stop(RecordingSummary* summary, std::string* error) {
  if (!recording_) {
    if (error) *error = failure_.empty() ? "no recording runs" : failure_;
    failure_.clear();
    return false;
  }
  const bool ok = recording_->Finish(pc_.machine().now(), summary);
  if (!ok && error) *error = recording_->error();
  recording_.reset();
  return ok;
}

bool ScreenRecorder::Show(const vga::Frame& frame, bool hold) {
  if (recording_->Show(frame, pc_.machine().now(), hold)) return true;
  // The file cannot be written: the recording ends, and Stop reports why.
  failure_ = recording_->error();
  recording_->Finish(pc_.machine().now(), nullptr);
  recording_.reset();
  std::cerr << "unchained: " << failure_ << "\n";
  return false;
}

void ScreenRecorder::OnRetrace() {
  if (!recording_) return;
  const vga::VgaState& state = pc_.vga().picture();
  const uint64_t frame_number = pc_.vga().retraces();
  const uint64_t key = vga::PictureKey(state, frame_number);
  if (key == key_) return;  // the picture as before: nothing to render or compare
  key_ = key;
  vga::RenderFrame(state, frame_number, frame_);
  Show(frame_, false);
}

void ScreenRecorder::OnCapture(const vga::Frame& frame) {
  if (!recording_) return;
  key_ = vga::PictureKey(pc_.vga().picture(), pc_.vga().retraces());
  Show(frame, true);
}

}  // namespace platform::frontend
