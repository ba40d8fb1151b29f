// The headless front end: runs a script "in between" the program on the
// emulated PC. Commands run at once until a `wait-key` (resumed at the
// program's next key wait, blocking or poll) or a `sleep` (resumed by a machine
// event MS virtual milliseconds later). Nothing here looks at host time, so the
// same script and settings give the same frames bit for bit.
//
// When the script has no more commands (or there is none), a blocking key read
// ends the run with kExitScriptExhausted (125) and a message on the log; so does
// key polling that goes on for the idle limit of virtual time. A capture or a
// recording that cannot be written ends the run with kExitCaptureFailed (124);
// the capture directory is made when it does not exist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/costs.h"
#include "platform/frontend/script.h"
#include "platform/frontend/settings.h"

namespace platform {
class Machine;
}

namespace platform::frontend {

// What the engine drives; the program runner fills these with the real devices.
struct HeadlessDevices {
  std::function<void(std::string_view key_name)> type_key;
  std::function<void(int dx, int dy)> move_mouse;  // no-op when there is no mouse
  std::function<void(int button, bool down)> mouse_button;
  // Renders the frame on display and writes it as PNG; false with a reason on failure.
  std::function<bool(const std::string& path, std::string* error)> capture_png;
  std::function<std::string()> text_screen_utf8;
  // Starts recording the monitor into the file; false with a reason on failure.
  std::function<bool(const std::string& path, std::string* error)> record_start;
  // Ends it: its summary, or false with a reason.
  std::function<bool(std::string* summary, std::string* error)> record_stop;
};

class HeadlessFrontEnd {
 public:
  HeadlessFrontEnd(Machine& machine, Script script, HeadlessDevices devices,
                   std::filesystem::path capture_dir, uint64_t idle_limit_ms = kDefaultIdleLimitMs);
  ~HeadlessFrontEnd();
  HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
  HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

  // Messages go to standard error unless a test redirects them.
  void set_log(std::ostream* log) { log_ = log; }

  // Runs the commands before the first wait, at the program's start. May throw
  // ProgramExit (a capture that fails).
  void Start();

  // The keyboard's wait listener: int 16h found no key, in a blocking read
  // (00h/10h, about to halt; called again before every halt) or a poll
  // (01h/11h). The keyboard looks at its buffer again after this returns, since
  // the script may have typed. `function` is AH when known, for the message.
  // May throw ProgramExit to end the run.
  void OnKeyWait(bool blocking, int function = -1);

  // Whether every command has run.
  bool exhausted() const { return state_ == State::kExhausted; }
  // Index of the next command to run.
  size_t next_command() const { return next_; }
  // The message the run ended with, if it did.
  const std::string& end_message() const { return end_message_; }

 private:
  enum class State : uint8_t { kIdle, kRunning, kAwaitingKeyWait, kSleeping, kExhausted };

  void RunCommands();
  void Execute(const Command& command);
  void Capture(const Command& command);
  void Record(const Command& command);
  [[noreturn]] void End(int code, const std::string& message);
  std::string WaitName(bool blocking, int function) const;
  std::string InputLeft() const;

  Machine& machine_;
  Script script_;
  HeadlessDevices devices_;
  std::filesystem::path capture_dir_;
  Nanoseconds idle_limit_;
  std::ostream* log_;
  int sleep_slot_;
  State state_ = State::kIdle;
  size_t next_ = 0;
  Nanoseconds exhausted_at_ = 0;
  uint64_t polls_since_exhausted_ = 0;
  uint64_t keys_typed_ = 0;
  std::string end_message_;
};

// The script named by the settings, or an empty one when none is set. A script
// that cannot be read or has bad lines is reported on `log` ("FILE:LINE:
// reason" per line) and refused: nullopt, and the run ends with kExitBadSettings.
std::optional<Script> ScriptFromSettings(const Settings& settings, const KeyNameCheck& is_key_name,
                                         std::ostream& log);

}  // namespace platform::frontend
