#include "platform/frontend/script.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform::frontend {
namespace {

struct CommandSpec {
  std::string_view name;
  CommandKind kind;
  int arguments;
  std::string_view what;  // what the arguments are, for "missing ..." messages
};

constexpr std::array<CommandSpec, 10> kCommands = {{
    {"wait-key", CommandKind::kWaitKey, 0, ""},
    {"key", CommandKind::kKey, 1, "a key name"},
    {"sleep", CommandKind::kSleep, 1, "a number of milliseconds"},
    {"capture", CommandKind::kCapture, 1, "a file name ending in .png"},
    {"capture-text", CommandKind::kCaptureText, 1, "a file name ending in .txt"},
    {"mouse", CommandKind::kMouse, 2, "DX and DY in mickeys"},
    {"press", CommandKind::kPress, 1, "a button (left, right, middle)"},
    {"release", CommandKind::kRelease, 1, "a button (left, right, middle)"},
    {"record-start", CommandKind::kRecordStart, 1, "a file name ending in .gif or .mp4"},
    {"record-stop", CommandKind::kRecordStop, 0, ""},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(std::string_view word) { return std::string("'").append(word) + "'"; }

// A whole decimal number with an optional minus sign, or an error message.
std::optional<int64_t> ParseInteger(std::string_view word, std::string* error) {
  int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec == std::errc::result_out_of_range) {
    *error = Quoted(word) + " is too large";
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != end) {
    *error = Quoted(word) + " is not a whole number";
    return std::nullopt;
  }
  return value;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Captures land in the capture directory and nowhere else.
// `shown` names the endings allowed, when there is more than the one checked.
std::optional<std::string> CheckFileName(std::string_view name, std::string_view extension,
                                         std::string_view shown = {}) {
  for (char c : name) {
    if (c == '/' || c == '\\') return Quoted(name) + " contains a path separator";
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      return Quoted(name) + " contains a control character";
    }
  }
  if (name.find("..") != std::string_view::npos) return Quoted(name) + " contains '..'";
  if (!EndsWithIgnoringCase(name, extension) || name.size() == extension.size()) {
    return Quoted(name) + " is not a name ending in " +
           std::string(shown.empty() ? extension : shown);
  }
  return std::nullopt;
}

// Checks the arguments of one command; the reason on failure.
std::optional<std::string> FillArguments(const CommandSpec& spec,
                                         const std::vector<std::string_view>& words,
                                         const KeyNameCheck& is_key_name, Command& command) {
  const std::string name(spec.name);
  std::string error;
  switch (spec.kind) {
    case CommandKind::kWaitKey:
    case CommandKind::kRecordStop:
      return std::nullopt;
    case CommandKind::kRecordStart: {
      const std::string_view ending = EndsWithIgnoringCase(words[1], ".mp4") ? ".mp4" : ".gif";
      const std::optional<std::string> bad = CheckFileName(words[1], ending, ".gif or .mp4");
      if (bad) return name + ": " + *bad;
      command.argument = std::string(words[1]);
      return std::nullopt;
    }
    case CommandKind::kKey:
      if (!is_key_name || !is_key_name(words[1])) {
        return name + ": unknown key name " + Quoted(words[1]);
      }
      command.argument = std::string(words[1]);
      return std::nullopt;
    case CommandKind::kSleep: {
      const std::optional<int64_t> ms = ParseInteger(words[1], &error);
      if (!ms) return name + ": " + error;
      if (*ms < 0) return name + ": " + Quoted(words[1]) + " is negative";
      if (*ms > kMaxSleepMs) {
        return name + ": " + Quoted(words[1]) + " is more than " + std::to_string(kMaxSleepMs) +
               " ms";
      }
      command.ms = static_cast<uint32_t>(*ms);
      return std::nullopt;
    }
    case CommandKind::kCapture:
    case CommandKind::kCaptureText: {
      const std::optional<std::string> bad =
          CheckFileName(words[1], spec.kind == CommandKind::kCapture ? ".png" : ".txt");
      if (bad) return name + ": " + *bad;
      command.argument = std::string(words[1]);
      return std::nullopt;
    }
    case CommandKind::kMouse: {
      int* targets[2] = {&command.dx, &command.dy};
      for (int i = 0; i < 2; ++i) {
        const std::optional<int64_t> v = ParseInteger(words[1 + i], &error);
        if (!v) return name + ": " + error;
        if (*v < -kMaxMickeys || *v > kMaxMickeys) {
          return name + ": " + Quoted(words[1 + i]) + " is outside -" +
                 std::to_string(kMaxMickeys) + ".." + std::to_string(kMaxMickeys);
        }
        *targets[i] = static_cast<int>(*v);
      }
      return std::nullopt;
    }
    case CommandKind::kPress:
    case CommandKind::kRelease: {
      const std::optional<int> button = ButtonFromName(words[1]);
      if (!button) return name + ": unknown button " + Quoted(words[1]) + " (left, right, middle)";
      command.button = *button;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ScriptError::ToString() const {
  if (line <= 0) return file + ": " + reason;
  return file + ":" + std::to_string(line) + ": " + reason;
}

std::optional<int> ButtonFromName(std::string_view name) {
  if (name == "left") return kLeftButton;
  if (name == "right") return kRightButton;
  if (name == "middle") return kMiddleButton;
  return std::nullopt;
}

std::optional<Script> ParseScript(std::string_view text, const std::string& name,
                                  const KeyNameCheck& is_key_name,
                                  std::vector<ScriptError>* errors) {
  Script script;
  script.name = name;
  bool ok = true;
  auto fail = [&](int line, std::string reason) {
    ok = false;
    if (errors) errors->push_back(ScriptError{name, line, std::move(reason)});
  };

  int line_number = 0;
  int recording_since = 0;  // the line of the record-start that runs, 0 when none
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;

    if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) continue;

    const CommandSpec* spec = nullptr;
    for (const CommandSpec& s : kCommands) {
      if (s.name == words[0]) spec = &s;
    }
    if (!spec) {
      fail(line_number, "unknown command " + Quoted(words[0]));
      continue;
    }
    const int given = static_cast<int>(words.size()) - 1;
    if (given < spec->arguments) {
      fail(line_number, std::string(spec->name) + ": missing " + std::string(spec->what));
      continue;
    }
    if (given > spec->arguments) {
      fail(line_number,
           std::string(spec->name) + ": extra argument " + Quoted(words[1 + spec->arguments]));
      continue;
    }
    Command command;
    command.kind = spec->kind;
    command.line = line_number;
    if (std::optional<std::string> bad = FillArguments(*spec, words, is_key_name, command)) {
      fail(line_number, std::move(*bad));
      continue;
    }
    if (command.kind == CommandKind::kRecordStart && recording_since > 0) {
      fail(line_number, "record-start: a recording runs already (from line " +
                            std::to_string(recording_since) + ")");
      continue;
    }
    if (command.kind == CommandKind::kRecordStop && recording_since == 0) {
      fail(line_number, "record-stop: no recording runs");
      continue;
    }
    if (command.kind == CommandKind::kRecordStart) recording_since = line_number;
    if (command.kind == CommandKind::kRecordStop) recording_since = 0;
    script.commands.push_back(std::move(command));
  }
  if (!ok) return std::nullopt;
  return script;
}

std::optional<Script> LoadScript(const std::filesystem::path& path, const KeyNameCheck& is_key_name,
                                 std::vector<ScriptError>* errors) {
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    if (errors) errors->push_back(ScriptError{path.string(), 0, "cannot read the script"});
    return std::nullopt;
  }
  return ParseScript(text.str(), path.string(), is_key_name, errors);
}

}  // namespace platform::frontend
