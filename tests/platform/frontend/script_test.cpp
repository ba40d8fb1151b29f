/*
 * Checks the script parser by itself: text goes in and either a list of commands or a list of
 * errors comes out, with nothing played. The tests reach ParseScript through Parse, which fixes
 * the script's name and the accepted keys, except where the key check or loading from a file is
 * itself the subject. A single bad line refuses the whole script, so a missing result goes
 * together with at least one error that holds the line and the reason. The messages are compared
 * word for word, so a change to the parser's wording has to be made here too.
 */
#include "platform/frontend/script.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace platform::frontend {
namespace {

// The key names a PC keyboard offers scripts, written out here rather than
// taken from the keyboard, so these tests check the parser alone.
bool IsTestKeyName(std::string_view name) {
  // The size must match the list. A larger one would fill the rest with empty names, and an empty
  // name would then be accepted. F11 is left out, and the test of bad lines relies on that.
  static constexpr std::array<std::string_view, 31> kNames = {
      "Escape", "Enter", "Space", "Backspace", "Tab", "F1",     "F2",       "F3",
      "F4",     "F5",    "F6",    "F7",        "F8",  "F9",     "F10",      "Up",
      "Down",   "Left",  "Right", "Home",      "End", "PageUp", "PageDown", "Insert",
      "Delete", "a",     "y",     "n",         "Y",   "0",      "9"};
  for (std::string_view n : kNames) {
    // Case matters: "y" and "Y" are separate entries, and "escape" is not "Escape".
    if (n == name) return true;
  }
  return false;
}

std::optional<Script> Parse(std::string_view text, std::vector<ScriptError>* errors) {
  return ParseScript(text, "test.script", IsTestKeyName, errors);
}

TEST(Script, GoodLinesBecomeCommands) {
  // A field a row leaves out is empty or zero.
  struct Case {
    const char* line;
    CommandKind kind;
    std::string argument = "";
    uint32_t ms = 0;
    int dx = 0, dy = 0, button = 0;
  };
  // Several rows sit on an edge: 86400000 ms is the longest sleep, 24 hours, and 32767 the largest
  // movement either way. File endings match in either case while the name is kept as written.
  // Tabs, outer blanks, a comment after the command and a carriage return at the end do not reach
  // the argument. Left is button 0, so its row names none.
  const Case cases[] = {
      {.line = "wait-key", .kind = CommandKind::kWaitKey},
      {.line = "key Escape", .kind = CommandKind::kKey, .argument = "Escape"},
      {.line = "key a", .kind = CommandKind::kKey, .argument = "a"},
      {.line = "key F10", .kind = CommandKind::kKey, .argument = "F10"},
      {.line = "  key\tPageDown  ", .kind = CommandKind::kKey, .argument = "PageDown"},
      {.line = "sleep 0", .kind = CommandKind::kSleep},
      {.line = "sleep 1500", .kind = CommandKind::kSleep, .ms = 1500},
      {.line = "sleep 86400000", .kind = CommandKind::kSleep, .ms = 86'400'000},
      {.line = "capture first.png", .kind = CommandKind::kCapture, .argument = "first.png"},
      {.line = "capture SHOT.PNG", .kind = CommandKind::kCapture, .argument = "SHOT.PNG"},
      {.line = "capture-text screen.txt",
       .kind = CommandKind::kCaptureText,
       .argument = "screen.txt"},
      {.line = "mouse 10 -4", .kind = CommandKind::kMouse, .dx = 10, .dy = -4},
      {.line = "mouse -32767 32767", .kind = CommandKind::kMouse, .dx = -32767, .dy = 32767},
      {.line = "press left", .kind = CommandKind::kPress},
      {.line = "press right", .kind = CommandKind::kPress, .button = 1},
      {.line = "release middle", .kind = CommandKind::kRelease, .button = 2},
      {.line = "key Enter   # confirm the question",
       .kind = CommandKind::kKey,
       .argument = "Enter"},
      {.line = "sleep 20\r", .kind = CommandKind::kSleep, .ms = 20},
      {.line = "record-start clip.gif", .kind = CommandKind::kRecordStart, .argument = "clip.gif"},
      {.line = "record-start CLIP.MP4", .kind = CommandKind::kRecordStart, .argument = "CLIP.MP4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ScriptError> errors;
    const std::optional<Script> script = Parse(c.line, &errors);
    // ASSERT, because the lines below read the script and its first command. Without a stop here a
    // failed parse would be dereferenced.
    ASSERT_TRUE(script.has_value()) << (errors.empty() ? "" : errors[0].ToString());
    ASSERT_EQ(script->commands.size(), 1u);
    const Command& cmd = script->commands[0];
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.line, 1);
    EXPECT_EQ(cmd.argument, c.argument);
    EXPECT_EQ(cmd.ms, c.ms);
    EXPECT_EQ(cmd.dx, c.dx);
    EXPECT_EQ(cmd.dy, c.dy);
    EXPECT_EQ(cmd.button, c.button);
  }
}

TEST(Script, BadLinesAreRefusedWithTheirReason) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // Some rows show which check speaks first: '../up.txt' is refused for its separator and not for
  // the '..', while '..png' has no separator and fails on the dots. A backslash counts as a
  // separator too. 86400001 is a number over the limit, but 99999999999999999999 does not fit a
  // number at all and has its own reason. '.png' fails because nothing stands before the ending.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Wait-Key", "unknown command 'Wait-Key'"},
      {"waitkey", "unknown command 'waitkey'"},
      {"wait-key now", "wait-key: extra argument 'now'"},
      {"key", "key: missing a key name"},
      {"key a b", "key: extra argument 'b'"},
      {"key Esc", "key: unknown key name 'Esc'"},
      {"key escape", "key: unknown key name 'escape'"},
      {"key F11", "key: unknown key name 'F11'"},
      {"sleep", "sleep: missing a number of milliseconds"},
      {"sleep ten", "sleep: 'ten' is not a whole number"},
      {"sleep 1.5", "sleep: '1.5' is not a whole number"},
      {"sleep +5", "sleep: '+5' is not a whole number"},
      {"sleep 12ms", "sleep: '12ms' is not a whole number"},
      {"sleep -1", "sleep: '-1' is negative"},
      {"sleep 86400001", "sleep: '86400001' is more than 86400000 ms"},
      {"sleep 99999999999999999999", "sleep: '99999999999999999999' is too large"},
      {"capture", "capture: missing a file name ending in .png"},
      {"capture a.png b.png", "capture: extra argument 'b.png'"},
      {"capture shots/a.png", "capture: 'shots/a.png' contains a path separator"},
      {"capture \\a.png", "capture: '\\a.png' contains a path separator"},
      {"capture /tmp/a.png", "capture: '/tmp/a.png' contains a path separator"},
      {"capture ..png", "capture: '..png' contains '..'"},
      {"capture a.jpg", "capture: 'a.jpg' is not a name ending in .png"},
      {"capture .png", "capture: '.png' is not a name ending in .png"},
      {"capture-text a.png", "capture-text: 'a.png' is not a name ending in .txt"},
      {"capture-text ../up.txt", "capture-text: '../up.txt' contains a path separator"},
      {"mouse 5", "mouse: missing DX and DY in mickeys"},
      {"mouse 1 2 3", "mouse: extra argument '3'"},
      {"mouse x 2", "mouse: 'x' is not a whole number"},
      {"mouse 2 0x10", "mouse: '0x10' is not a whole number"},
      {"mouse 40000 0", "mouse: '40000' is outside -32767..32767"},
      {"press", "press: missing a button (left, right, middle)"},
      {"press up", "press: unknown button 'up' (left, right, middle)"},
      {"release Left", "release: unknown button 'Left' (left, right, middle)"},
      {"record-start", "record-start: missing a file name ending in .gif or .mp4"},
      {"record-start a.png", "record-start: 'a.png' is not a name ending in .gif or .mp4"},
      {"record-start .mp4", "record-start: '.mp4' is not a name ending in .gif or .mp4"},
      {"record-start clips/a.gif", "record-start: 'clips/a.gif' contains a path separator"},
      {"record-start a.gif b.gif", "record-start: extra argument 'b.gif'"},
      {"record-stop now", "record-stop: extra argument 'now'"},
      {"record-stop", "record-stop: no recording runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ScriptError> errors;
    // The bad line comes third, after a comment and a good command.
    const std::string text = std::string("# setup\nwait-key\n") + c.line + "\n";
    EXPECT_FALSE(Parse(text, &errors).has_value());
    // Exactly one error: the good lines add none, and a bad line gives a single reason even if
    // several could apply.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 3);
    EXPECT_EQ(errors[0].reason, c.reason);
    EXPECT_EQ(errors[0].ToString(), std::string("test.script:3: ") + c.reason);
  }
}

// The parser itself follows whether a recording is open, so a wrong order is found before anything
// is played.
TEST(Script, RecordingsRunOneAtATimeFromStartToStop) {
  struct Case {
    const char* text;
    int bad_line;  // 0: the script is good
    const char* reason = "";
  };
  const Case cases[] = {
      {"record-start a.gif\nsleep 10\nrecord-stop\nrecord-start b.mp4\nrecord-stop\n", 0},
      {"record-start a.gif\nsleep 10\n", 0},  // the end of the run finishes it
      {"record-start a.gif\nrecord-start b.gif\n", 2,
       "record-start: a recording runs already (from line 1)"},
      {"record-start a.gif\nrecord-stop\nrecord-stop\n", 3, "record-stop: no recording runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ScriptError> errors;
    const std::optional<Script> script = Parse(c.text, &errors);
    if (c.bad_line == 0) {
      EXPECT_TRUE(script.has_value()) << (errors.empty() ? "" : errors[0].ToString());
      // A good script has no error to compare, and the checks below expect a refusal.
      continue;
    }
    EXPECT_FALSE(script.has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, c.bad_line);
    EXPECT_EQ(errors[0].reason, c.reason);
  }
}

TEST(Script, EveryBadLineIsReportedNotJustTheFirst) {
  const char* text =
      "key Escape\n"
      "jump\n"
      "\n"
      "   # only a comment\n"
      "sleep x\n"
      "capture ok.png\n"
      "press up";  // no line end on the last line
  std::vector<ScriptError> errors;
  EXPECT_FALSE(Parse(text, &errors).has_value());
  // Must hold before the three entries are read by index. The errors stand in the order of their
  // lines.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].ToString(), "test.script:2: unknown command 'jump'");
  EXPECT_EQ(errors[1].ToString(), "test.script:5: sleep: 'x' is not a whole number");
  EXPECT_EQ(errors[2].ToString(),
            "test.script:7: press: unknown button 'up' (left, right, middle)");
}

TEST(Script, CommentsBlankLinesAndWindowsLineEndsKeepLineNumbers) {
  // With Windows line ends a "blank" line still holds a carriage return, or a tab and blanks
  // before it. These must count as empty and not as an unknown command.
  const char* text =
      "# a demo session\r\n"
      "\r\n"
      "wait-key\r\n"
      "\t  \r\n"
      "key y # answer yes\r\n"
      "#key n\r\n"
      "capture-text end.txt\r\n";
  std::vector<ScriptError> errors;
  const std::optional<Script> script = Parse(text, &errors);
  ASSERT_TRUE(script.has_value()) << errors.size();
  // Three commands from seven lines. `#key n` is a comment although a valid command follows the
  // sign.
  ASSERT_EQ(script->commands.size(), 3u);
  EXPECT_EQ(script->commands[0].kind, CommandKind::kWaitKey);
  EXPECT_EQ(script->commands[0].line, 3);
  // Just the key: neither the comment nor the blank before it belongs to the argument.
  EXPECT_EQ(script->commands[1].argument, "y");
  EXPECT_EQ(script->commands[1].line, 5);
  EXPECT_EQ(script->commands[2].argument, "end.txt");
  EXPECT_EQ(script->commands[2].line, 7);
  EXPECT_EQ(script->name, "test.script");
}

TEST(Script, AnEmptyScriptIsValidAndHasNoCommands) {
  for (const char* text : {"", "\n\n", "# nothing to do\n"}) {
    std::vector<ScriptError> errors;
    const std::optional<Script> script = Parse(text, &errors);
    // Having a value is the point here: a script without commands is a good result, while nullopt
    // is kept for errors.
    ASSERT_TRUE(script.has_value());
    EXPECT_TRUE(script->commands.empty());
    EXPECT_TRUE(errors.empty());
  }
}

TEST(Script, KeyNamesAreJudgedByTheGivenCheck) {
  std::vector<std::string> asked;
  // Accepts a name that the usual list lacks and refuses one that it has, so a list built into the
  // parser would fail one of the two parses below.
  const KeyNameCheck only_q = [&](std::string_view name) {
    asked.emplace_back(name);
    return name == "q";
  };
  std::vector<ScriptError> errors;
  EXPECT_TRUE(ParseScript("key q\n", "s", only_q, &errors).has_value());
  EXPECT_FALSE(ParseScript("key Escape\n", "s", only_q, &errors).has_value());
  // The check was asked once for each key command, with the bare name and in the order of the
  // calls.
  EXPECT_EQ(asked, (std::vector<std::string>{"q", "Escape"}));
}

TEST(Script, LoadReadsAFileAndNamesItInErrors) {
  const std::filesystem::path dir = ::testing::TempDir();
  const std::filesystem::path path = dir / "load_test.script";
  {
    // The stream is closed at the end of this block, which writes the text out before LoadScript
    // opens the file.
    std::ofstream out(path);
    out << "wait-key\nkey Enter\nsleep soon\n";
  }
  std::vector<ScriptError> errors;
  EXPECT_FALSE(LoadScript(path, IsTestKeyName, &errors).has_value());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].ToString(), path.string() + ":3: sleep: 'soon' is not a whole number");

  // Cleared so that the count below covers the next load alone.
  errors.clear();
  EXPECT_FALSE(LoadScript(dir / "no_such.script", IsTestKeyName, &errors).has_value());
  ASSERT_EQ(errors.size(), 1u);
  // The path is followed directly by the reason, with no line number, as the error concerns the
  // file and not a line in it.
  EXPECT_EQ(errors[0].ToString(), (dir / "no_such.script").string() + ": cannot read the script");

  errors.clear();
  EXPECT_FALSE(LoadScript(dir, IsTestKeyName, &errors).has_value()) << "a directory";
  // For a directory just the number of errors is checked and not the wording.
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace platform::frontend
