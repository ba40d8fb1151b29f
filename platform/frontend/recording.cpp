#include "platform/frontend/recording.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

namespace platform::frontend {
namespace {

constexpr uint64_t kGifTicksPerSecond = 100;
constexpr uint64_t kUsPerSecond = 1'000'000;

}  // namespace

std::string RecordingSummary::ToString() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(duration) / 1e9);
  return path.string() + ": " + std::to_string(frames) + " frames, " + seconds + " s, " +
         std::to_string(bytes) + " bytes";
}

bool Recording::IsVideoName(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".mp4";
}

Recording::Recording(std::filesystem::path path, Nanoseconds now, RefreshRate refresh)
    : path_(std::move(path)), start_(now), video_(IsVideoName(path_)) {
  tick_num_ = video_ ? refresh.num : kGifTicksPerSecond;
  tick_den_ = video_ ? refresh.den : 1;
}

uint64_t Recording::Tick(Nanoseconds now) const {
  // In microseconds, so that hours of recording stay inside 64 bits.
  const uint64_t us = (now - std::min(now, start_)) / 1000;
  const uint64_t per = tick_den_ * kUsPerSecond;
  return (us * tick_num_ + per / 2) / per;
}

bool Recording::Fail(std::string why) {
  if (!failed_) error_ = std::move(why);
  failed_ = true;
  return false;
}

bool Recording::Begin(int width, int height) {
  begun_ = true;
  width_ = width;
  height_ = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  pending_.assign(count, 0);
  incoming_.assign(count, 0);
  std::string why;
  const bool ok = video_ ? video_pipe_.Open(path_, width, height, tick_num_, tick_den_, &why)
                         : gif_.Open(path_, width, height, &why);
  return ok || Fail(why);
}

void Recording::Fit(const vga::Frame& frame) {
  if (frame.width == width_ && frame.height == height_) {
    std::copy_n(frame.pixels.begin(), incoming_.size(), incoming_.begin());
    return;
  }
  if (frame.width != scaled_from_w_ || frame.height != scaled_from_h_) {
    scaled_from_w_ = frame.width;
    scaled_from_h_ = frame.height;
    scale_x_.resize(static_cast<size_t>(width_));
    scale_y_.resize(static_cast<size_t>(height_));
    for (int x = 0; x < width_; ++x) scale_x_[static_cast<size_t>(x)] = x * frame.width / width_;
    for (int y = 0; y < height_; ++y) {
      scale_y_[static_cast<size_t>(y)] = y * frame.height / height_;
    }
  }
  const auto src_w = static_cast<size_t>(frame.width);
  uint32_t* out = incoming_.data();
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row =
        frame.pixels.data() + static_cast<size_t>(scale_y_[static_cast<size_t>(y)]) * src_w;
    for (int x = 0; x < width_; ++x) *out++ = row[scale_x_[static_cast<size_t>(x)]];
  }
}

bool Recording::Emit(uint64_t end_tick) {
  if (end_tick <= pending_start_) return true;  // never on display long enough to be seen
  const uint64_t ticks = end_tick - pending_start_;
  const bool ok = video_ ? video_pipe_.Add(pending_, ticks) : gif_.Add(pending_, ticks);
  if (!ok) return Fail(path_.string() + ": cannot write the recording");
  ticks_written_ += ticks;
  return true;
}

bool Recording::Show(const vga::Frame& frame, Nanoseconds now, bool hold) {
  if (failed_) return false;
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels.size() < count) return true;
  if (!begun_ && !Begin(frame.width, frame.height)) return false;
  Fit(frame);
  const uint64_t tick = Tick(now);
  if (have_pending_ && incoming_ == pending_) {
    if (hold) pending_until_ = std::max(pending_until_, tick + 1);
    return true;
  }
  uint64_t start = tick;
  if (have_pending_) {
    start = std::max(tick, pending_until_);
    if (!Emit(start)) return false;
  }
  std::swap(pending_, incoming_);
  have_pending_ = true;
  pending_start_ = start;
  pending_until_ = hold ? start + 1 : start;
  return true;
}

bool Recording::Finish(Nanoseconds now, RecordingSummary* summary) {
  bool ok = !failed_;
  if (ok && have_pending_) {
    // A recording shorter than a tick still shows its picture.
    uint64_t end = std::max(Tick(now), pending_until_);
    if (ticks_written_ == 0) end = std::max(end, pending_start_ + 1);
    ok = Emit(end);
  }
  std::string why;
  if (begun_) {
    const bool closed = video_ ? video_pipe_.Close(&why) : gif_.Close(&why);
    if (!closed && ok) ok = Fail(why);
  } else if (ok) {
    ok = Fail(path_.string() + ": nothing was shown to record");
  }
  if (summary) {
    summary->path = path_;
    summary->frames = video_ ? video_pipe_.frames() : gif_.frames();
    summary->duration = ticks_written_ * tick_den_ * kUsPerSecond / tick_num_ * 1000;
    std::error_code ec;
    summary->bytes = std::filesystem::file_size(path_, ec);
    if (ec) summary->bytes = 0;
  }
  return ok;
}

}  // namespace platform::frontend
