// An MP4 recording through ffmpeg: pictures go down a pipe as raw RGB at a
// constant frame rate (the monitor's refresh when the recording started), and
// ffmpeg encodes them as H.264 in 4:2:0, which every player and browser shows.
// That is lossy; colours come back within a few steps of the picture's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace platform::frontend {

class VideoPipe {
 public:
  VideoPipe() = default;
  ~VideoPipe();
  VideoPipe(const VideoPipe&) = delete;
  VideoPipe& operator=(const VideoPipe&) = delete;

  // Starts `ffmpeg` (from PATH) writing `path`, for pictures of width x
  // height at rate_num / rate_den frames a second.
  bool Open(const std::filesystem::path& path, int width, int height, uint64_t rate_num,
            uint64_t rate_den, std::string* error);
  // The picture (0x00RRGGBB), as `count` video frames.
  bool Add(std::span<const uint32_t> rgb, uint64_t count);
  // Ends the input and waits for ffmpeg to finish the file.
  bool Close(std::string* error);

  uint64_t frames() const { return frames_; }

 private:
  bool Write(const uint8_t* data, size_t size);

  std::string path_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::vector<uint8_t> rgb_;
  uint64_t frames_ = 0;
  bool failed_ = false;
};

}  // namespace platform::frontend
