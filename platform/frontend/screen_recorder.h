// Recording the PC's monitor: the front ends' side of recording.h. It takes
// the picture at every vertical retrace (rendered only when scan-out says it
// changed) and the pictures of captures, at the machine's virtual time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/frontend/recording.h"
#include "platform/vga/scanout.h"

namespace platform {
class Pc;
}

namespace platform::frontend {

class ScreenRecorder {
 public:
  explicit ScreenRecorder(Pc& pc);
  // A recording still running is finished; its summary or error goes to standard error.
  ~ScreenRecorder();
  ScreenRecorder(const ScreenRecorder&) = delete;
  ScreenRecorder& operator=(const ScreenRecorder&) = delete;

  // Starts recording into `path` with the picture on display now. False with a
  // reason when a recording runs already or the file cannot be made.
  bool Start(const std::filesystem::path& path, std::string* error);
  // Ends the recording; false with a reason when none runs or it failed.
  bool Stop(RecordingSummary* summary, std::string* error);
  bool recording() const { return recording_ != nullptr; }

  // The front end calls this at every vertical retrace.
  void OnRetrace();
  // A capture's picture, taken now: the recording shows it there.
  void OnCapture(const vga::Frame& frame);

 private:
  bool Show(const vga::Frame& frame, bool hold);

  Pc& pc_;
  std::unique_ptr<Recording> recording_;
  vga::Frame frame_;
  uint64_t key_ = 0;
  std::string failure_;  // why the recording stopped by itself
};

}  // namespace platform::frontend
