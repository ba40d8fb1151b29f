#include "platform/frontend/headless.h"

#include <fstream>
#include <iostream>
#include <utility>

#include "platform/core/machine.h"
#include "platform/exit_codes.h"

namespace platform::frontend {

HeadlessFrontEnd::HeadlessFrontEnd(Machine& machine, Script script, HeadlessDevices devices,
                                   std::filesystem::path capture_dir, uint64_t idle_limit_ms)
    : machine_(machine),
      script_(std::move(script)),
      devices_(std::move(devices)),
      capture_dir_(std::move(capture_dir)),
      idle_limit_(idle_limit_ms * kNsPerMs),
      log_(&std::cerr) {
  sleep_slot_ = machine_.scheduler().AddSource([this](Nanoseconds) {
    if (state_ != State::kSleeping) return;
    RunCommands();
  });
}

HeadlessFrontEnd::~HeadlessFrontEnd() { machine_.scheduler().Disarm(sleep_slot_); }

void HeadlessFrontEnd::Start() {
  if (state_ != State::kIdle) return;
  RunCommands();
}

void HeadlessFrontEnd::OnKeyWait(bool blocking, int function) {
  switch (state_) {
    case State::kIdle:      // the program waited before Start: nothing to give yet
    case State::kRunning:   // a wait from inside a command's own work (a mouse handler)
    case State::kSleeping:  // the sleep event resumes the script; a blocking read halts until then
      return;
    case State::kAwaitingKeyWait: {
      // Keys typed here satisfy this wait even when they were the script's last input.
      const uint64_t typed = keys_typed_;
      RunCommands();
      if (state_ != State::kExhausted || keys_typed_ != typed) return;
      break;
    }
    case State::kExhausted:
      break;
  }
  // The script has nothing more to give.
  if (blocking) {
    End(kExitScriptExhausted, "unchained: the program waits for a key (" +
                                  WaitName(true, function) + ") and " + InputLeft());
  }
  ++polls_since_exhausted_;
  if (machine_.now() - exhausted_at_ >= idle_limit_) {
    End(kExitScriptExhausted,
        "unchained: the program has polled for a key (" + WaitName(false, function) + ") " +
            std::to_string(polls_since_exhausted_) + " times over " +
            std::to_string(idle_limit_ / kNsPerMs) + " ms of virtual time and " + InputLeft());
  }
}

void HeadlessFrontEnd::RunCommands() {
  state_ = State::kRunning;
  while (next_ < script_.commands.size()) {
    const Command& command = script_.commands[next_++];
    switch (command.kind) {
      case CommandKind::kWaitKey:
        state_ = State::kAwaitingKeyWait;
        return;
      case CommandKind::kSleep:
        state_ = State::kSleeping;
        machine_.scheduler().Arm(sleep_slot_, machine_.now() + command.ms * kNsPerMs);
        return;
      default:
        Execute(command);
        break;
    }
  }
  state_ = State::kExhausted;
  exhausted_at_ = machine_.now();
  polls_since_exhausted_ = 0;
}

void HeadlessFrontEnd::Execute(const Command& command) {
  switch (command.kind) {
    case CommandKind::kKey:
      ++keys_typed_;
      if (devices_.type_key) devices_.type_key(command.argument);
      break;
    case CommandKind::kMouse:
      if (devices_.move_mouse) devices_.move_mouse(command.dx, command.dy);
      break;
    case CommandKind::kPress:
    case CommandKind::kRelease:
      if (devices_.mouse_button) {
        devices_.mouse_button(command.button, command.kind == CommandKind::kPress);
      }
      break;
    case CommandKind::kCapture:
    case CommandKind::kCaptureText:
      Capture(command);
      break;
    case CommandKind::kRecordStart:
    case CommandKind::kRecordStop:
      Record(command);
      break;
    case CommandKind::kWaitKey:
    case CommandKind::kSleep:
      break;
  }
}

void HeadlessFrontEnd::Capture(const Command& command) {
  const std::filesystem::path path = capture_dir_ / command.argument;
  const std::string where =
      script_.name + ":" + std::to_string(command.line) + ": " + path.string() + ": ";
  std::error_code ec;
  std::filesystem::create_directories(capture_dir_, ec);
  if (command.kind == CommandKind::kCapture) {
    std::string error = "there is no display to capture";
    if (!devices_.capture_png || !devices_.capture_png(path.string(), &error)) {
      End(kExitCaptureFailed, "unchained: " + where + error);
    }
    return;
  }
  if (!devices_.text_screen_utf8) End(kExitCaptureFailed, "unchained: " + where + "no text screen");
  const std::string text = devices_.text_screen_utf8();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) End(kExitCaptureFailed, "unchained: " + where + "cannot write the file");
}

void HeadlessFrontEnd::Record(const Command& command) {
  const std::string where = script_.name + ":" + std::to_string(command.line) + ": ";
  std::string error = "there is no display to record";
  if (command.kind == CommandKind::kRecordStart) {
    std::error_code ec;
    std::filesystem::create_directories(capture_dir_, ec);
    const std::filesystem::path path = capture_dir_ / command.argument;
    if (!devices_.record_start || !devices_.record_start(path.string(), &error)) {
      End(kExitCaptureFailed, "unchained: " + where + error);
    }
    return;
  }
  std::string summary;
  if (!devices_.record_stop || !devices_.record_stop(&summary, &error)) {
    End(kExitCaptureFailed, "unchained: " + where + error);
  }
  if (log_) *log_ << "unchained: recorded " << summary << '\n' << std::flush;
}

void HeadlessFrontEnd::End(int code, const std::string& message) {
  end_message_ = message;
  if (log_) *log_ << message << '\n' << std::flush;
  throw ProgramExit{code};
}

std::string HeadlessFrontEnd::WaitName(bool blocking, int function) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const int ah = function >= 0 ? function & 0xFF : (blocking ? 0x00 : 0x01);
  return std::string("int 16h ") + kHex[ah >> 4] + kHex[ah & 15] + "h";
}

std::string HeadlessFrontEnd::InputLeft() const {
  if (script_.name.empty()) return "there is no script (UNCHAINED_SCRIPT)";
  return "the script has no more input";
}

std::optional<Script> ScriptFromSettings(const Settings& settings, const KeyNameCheck& is_key_name,
                                         std::ostream& log) {
  if (settings.script_path.empty()) return Script{};
  std::vector<ScriptError> errors;
  std::optional<Script> script = LoadScript(settings.script_path, is_key_name, &errors);
  for (const ScriptError& e : errors) log << e.ToString() << '\n';
  return script;
}

}  // namespace platform::frontend
