// A recording of what the monitor shows: each picture from the virtual time it
// appeared until the next, into an animated GIF (our own encoder) or, for a
// name ending in .mp4, a video made by ffmpeg (video_pipe.h).
//
// Time goes in whole ticks of the file (1/100 s in a GIF, one frame of the
// refresh rate in a video): a picture starts at the tick nearest its virtual
// time, so the rounding never adds up and the file lasts as long as the
// recording did. A picture that starts and ends on the same tick is never seen
// and is left out, unless it is held (a capture's picture): that one is shown
// for at least one tick. Equal pictures in a row are one longer frame.
//
// The size of the file is that of the first picture; a later mode of another
// size is scaled to it, as a monitor fills its screen with every mode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/costs.h"
#include "platform/frontend/gif_writer.h"
#include "platform/frontend/video_pipe.h"
#include "platform/vga/scanout.h"

namespace platform::frontend {

// The monitor's refresh as a fraction of frames a second (dot clock over dots
// per frame); video recordings take it as their frame rate.
struct RefreshRate {
  uint64_t num = 70, den = 1;
};

struct RecordingSummary {
  std::filesystem::path path;
  uint64_t frames = 0;       // frames in the file
  Nanoseconds duration = 0;  // as the file plays
  uintmax_t bytes = 0;

  // "captures/flidemo.gif: 212 frames, 3.03 s, 81234 bytes"
  std::string ToString() const;
};

class Recording {
 public:
  // Whether a name records as video (.mp4, any case) rather than GIF.
  static bool IsVideoName(const std::filesystem::path& path);

  // A recording into `path` starting at virtual time `now`; the file is made
  // with the first picture.
  Recording(std::filesystem::path path, Nanoseconds now, RefreshRate refresh);
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The picture on display from `now` on. False (and error() says why) when
  // the file cannot be written; the recording has ended then.
  bool Show(const vga::Frame& frame, Nanoseconds now, bool hold);
  // Writes the last picture up to `now` and closes the file.
  bool Finish(Nanoseconds now, RecordingSummary* summary);

  const std::string& error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  uint64_t Tick(Nanoseconds now) const;
  bool Begin(int width, int height);
  // The frame at the file's size, into incoming_.
  void Fit(const vga::Frame& frame);
  bool Emit(uint64_t end_tick);
  bool Fail(std::string why);

  std::filesystem::path path_;
  Nanoseconds start_;
  bool video_;
  // Ticks a second as a fraction.
  uint64_t tick_num_, tick_den_;
  GifWriter gif_;
  VideoPipe video_pipe_;
  bool begun_ = false;
  bool failed_ = false;
  std::string error_;

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pending_;   // the picture on display, not yet written
  std::vector<uint32_t> incoming_;  // the newest picture at the file's size
  bool have_pending_ = false;
  uint64_t pending_start_ = 0;  // in ticks
  uint64_t pending_until_ = 0;  // the least tick the pending picture lasts to
  uint64_t ticks_written_ = 0;
  // Source column and row of each output pixel, while a mode of another size shows.
  std::vector<int> scale_x_, scale_y_;
  int scaled_from_w_ = 0, scaled_from_h_ = 0;
};

}  // namespace platform::frontend
