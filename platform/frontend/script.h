// Headless input scripts (UNCHAINED_SCRIPT): one command a line, run in order
// between the program's key waits and virtual-time sleeps.
//
//   wait-key              run the program until it next waits for a key (read or poll)
//   key NAME              type a key now (Escape, Enter, a, F1, Up, ...)
//   sleep MS              let MS milliseconds of virtual time pass
//   capture FILE.png      the frame on display, into the capture directory
//   capture-text FILE.txt the text screen as UTF-8 lines
//   record-start FILE     record every picture from now on, into the capture
//                         directory: FILE.gif an animated GIF, FILE.mp4 a video
//                         (through ffmpeg); one recording at a time
//   record-stop           end the recording and write it (the end of the run
//                         does too)
//   mouse DX DY           mouse motion in mickeys
//   press BUTTON          left, right or middle
//   release BUTTON
//
// '#' starts a comment; blank lines are ignored; arguments are separated by
// blanks. A script with any bad line is refused before the program starts: each
// bad line is reported as "FILE:LINE: reason" and the run ends with exit code
// kExitBadSettings (2).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::frontend {

// Bounds of the numbers a script may hold: a sleep up to one virtual day, and
// mouse motion that fits the driver's 16-bit mickey counters.
inline constexpr uint32_t kMaxSleepMs = 24u * 60 * 60 * 1000;
inline constexpr int kMaxMickeys = 32767;

enum class CommandKind : uint8_t {
  kWaitKey,
  kKey,
  kSleep,
  kCapture,
  kCaptureText,
  kMouse,
  kPress,
  kRelease,
  kRecordStart,
  kRecordStop,
};

// Mouse buttons as the mouse driver numbers them.
inline constexpr int kLeftButton = 0;
inline constexpr int kRightButton = 1;
inline constexpr int kMiddleButton = 2;

struct Command {
  CommandKind kind = CommandKind::kWaitKey;
  int line = 0;          // 1-based line of the script it came from
  std::string argument;  // key name (kKey) or file name (kCapture, kCaptureText, kRecordStart)
  uint32_t ms = 0;       // kSleep
  int dx = 0, dy = 0;    // kMouse
  int button = 0;        // kPress, kRelease
};

struct Script {
  std::string name;  // the file it was read from; empty when the run has no script
  std::vector<Command> commands;
};

struct ScriptError {
  std::string file;
  int line = 0;  // 0 when the file itself could not be read
  std::string reason;

  // "FILE:LINE: reason" (or "FILE: reason" without a line).
  std::string ToString() const;
};

// Whether a key name is one the keyboard can type; given by the caller so that
// scripts are checked without the keyboard itself.
using KeyNameCheck = std::function<bool(std::string_view)>;

// Parses script text. Every bad line is reported in `errors` (when given); the
// script is returned only when there is none.
std::optional<Script> ParseScript(std::string_view text, const std::string& name,
                                  const KeyNameCheck& is_key_name,
                                  std::vector<ScriptError>* errors);

// Reads and parses a script file; a file that cannot be read is one error.
std::optional<Script> LoadScript(const std::filesystem::path& path, const KeyNameCheck& is_key_name,
                                 std::vector<ScriptError>* errors);

// The parsed button name (left, right, middle), or nullopt.
std::optional<int> ButtonFromName(std::string_view name);

}  // namespace platform::frontend
