// launcher: the menu of ./unchained, a text-mode program on the emulated PC.
// It reads the programs from the file named on its command line (one a line:
// name, a tab, the one-line description), lets the user pick one with the
// arrow keys and Enter or with the mouse, and ends with the program's index as
// its exit code, or kQuit on Escape. The script runs the program and starts
// the menu again, naming a second file when the program failed or wrote text:
// the launcher shows that file first and waits for a key.
//
//   launcher [--chosen N] LIST [REPORT]   the menu opens with item N highlighted:
//                                         the script names the program that just ended
//
//   launcher --check-settings   only reads the PC's settings as every program
//                               does: exit code 0, or 2 with the PC's message
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bus.h"
#include "platform/program.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"

namespace rt = platform::runtime;

namespace {

constexpr int kQuit = 200;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kFirstRow = 3;
constexpr int kMaxItems = kRows - kFirstRow - 3;  // rows of the list; longer lists scroll
// An item's index is the exit code: the codes from 125 up mean other things.
constexpr size_t kMaxListed = 120;
constexpr uint16_t kTextSegment = 0xB800;
// Attributes: white on blue for the bars, light grey on black, black on cyan when chosen.
constexpr uint8_t kBar = 0x1F;
constexpr uint8_t kPlain = 0x07;
constexpr uint8_t kChosen = 0x30;
constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr const char* kTitle = "  unchained: the demos";
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanHome = 0x47, kScanEnd = 0x4F;

struct Item {
  std::string name;
  std::string description;
};

std::vector<Item> g_items;
std::vector<std::string> g_report;  // the lines the last program left, ready for the screen
int g_first = 0;                    // the item on the list's top row; longer lists scroll
int g_name_width = 12;              // the name column: the longest name and a blank, at least 12
int g_start = 0;                    // the item highlighted when the menu opens

void Put(int row, int column, const std::string& text, uint8_t attribute, int width) {
  for (int i = 0; i < width && column + i < kColumns; ++i) {
    const char c = i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ';
    const auto cell = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(c));
    platform::WriteMem16(
        platform::FarPtr{kTextSegment, static_cast<uint16_t>((row * kColumns + column + i) * 2)},
        cell);
  }
}

void Clear() { platform::FillMem16(platform::FarPtr{kTextSegment, 0}, kColumns * kRows, 0x0720); }

// The report's lines as the screen shows them: no carriage returns, tabs to
// the next eighth column, other control codes as blanks, long lines wrapped.
// The mirrored console text is the PC's own bytes, so they go to the screen as they are.
std::vector<std::string> ScreenLines(const std::string& text) {
  constexpr size_t kWidth = kColumns - 2;
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;  // a line has begun, even if empty so far
  bool wrapped = false;  // the line just filled the width: its newline is no empty line
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!wrapped) lines.push_back(line);
      line.clear();
      pending = wrapped = false;
      continue;
    }
    pending = true;
    wrapped = false;
    if (c == '\t') {
      line.resize(std::min(kWidth, (line.size() / 8 + 1) * 8), ' ');
    } else {
      line += static_cast<uint8_t>(c) < 0x20 ? ' ' : c;
    }
    if (line.size() == kWidth) {
      lines.push_back(line);
      line.clear();
      pending = false;
      wrapped = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

// The report under the title until a key; a report too long for the screen
// keeps its first line (what ended) and its last lines (what came last).
void ShowReport() {
  constexpr int kFirst = 2;
  constexpr int kRoom = kRows - kFirst - 2;
  Clear();
  Put(0, 0, kTitle, kBar, kColumns);
  std::vector<std::string> shown = g_report;
  if (static_cast<int>(shown.size()) > kRoom) {
    const size_t kept = kRoom - 2;
    const size_t left_out = shown.size() - 1 - kept;
    shown.erase(shown.begin() + 1, shown.end() - static_cast<std::ptrdiff_t>(kept));
    shown.insert(shown.begin() + 1, "... " + std::to_string(left_out) + " lines left out ...");
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    Put(kFirst + static_cast<int>(i), 1, shown[i], kPlain, kColumns - 2);
  }
  Put(kRows - 1, 0, "  Press a key for the menu", kBar, kColumns);
  while (!rt::KeyPressed()) platform::Hlt();
  if (rt::ReadKey() == 0) rt::ReadKey();  // an extended key's scan code is not the menu's
  Clear();
}

void Draw(int chosen) {
  // Scroll just far enough that the chosen item is on the list.
  if (chosen < g_first) g_first = chosen;
  if (chosen >= g_first + kMaxItems) g_first = chosen - kMaxItems + 1;
  Put(0, 0, kTitle, kBar, kColumns);
  const int shown = std::min(static_cast<int>(g_items.size()) - g_first, kMaxItems);
  for (int row = 0; row < shown; ++row) {
    const int i = g_first + row;
    const Item& item = g_items[static_cast<size_t>(i)];
    std::string line = "  " + item.name;
    line.resize(static_cast<size_t>(2 + g_name_width), ' ');
    line += item.description;
    Put(kFirstRow + row, 1, line, i == chosen ? kChosen : kPlain, kColumns - 2);
  }
  Put(kRows - 1, 0, "  Up/Down or the mouse to choose, Enter or a click to run, Escape to leave",
      kBar, kColumns);
}

void Main() {
  // The text screen as the BIOS left it, blank, without the cursor.
  Clear();
  platform::Registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;  // cursor start line with bit 5 set: no cursor
  platform::Intr(0x10, r);
  r = platform::Registers{};
  r.ax = 0x0000;  // mouse reset
  platform::Intr(0x33, r);
  const bool mouse = r.ax == 0xFFFF;
  if (!g_report.empty()) ShowReport();

  const int count = static_cast<int>(g_items.size());
  int chosen = g_start < count ? g_start : 0;
  int last_row = -1;
  if (mouse) {
    // The pointer where it rests does not choose: the menu keeps the place it opens with.
    r = platform::Registers{};
    r.ax = 0x0003;
    platform::Intr(0x33, r);
    last_row = r.dx / 8 - kFirstRow;
  }
  bool was_down = false;
  for (;;) {
    Draw(chosen);
    bool redraw = false;
    while (!redraw && !rt::KeyPressed()) {
      if (mouse) {
        // Text mode: the driver counts 8 pixels per character cell.
        r = platform::Registers{};
        r.ax = 0x0003;
        platform::Intr(0x33, r);
        // Only a move onto another line chooses: the list scrolling under a still pointer does not.
        const int on_screen = r.dx / 8 - kFirstRow;
        const int row = on_screen >= 0 && on_screen < kMaxItems ? g_first + on_screen : -1;
        const bool down = (r.bx & 1) != 0;
        if (on_screen != last_row && row >= 0 && row < count) {
          chosen = row;
          redraw = true;
        }
        last_row = on_screen;
        if (down && !was_down && row >= 0 && row < count) rt::Halt(row);
        was_down = down;
      }
      if (!redraw) platform::Hlt();  // until the next interrupt: an idle menu costs nothing
    }
    if (redraw) continue;
    const char key = rt::ReadKey();
    if (key == kEscape) rt::Halt(kQuit);
    if (key == kEnter && count > 0) rt::Halt(chosen);
    if (key != 0) continue;
    const auto scan = static_cast<uint8_t>(rt::ReadKey());
    if (scan == kScanUp && chosen > 0) --chosen;
    if (scan == kScanDown && chosen + 1 < count) ++chosen;
    if (scan == kScanHome) chosen = 0;
    if (scan == kScanEnd && count > 0) chosen = count - 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--check-settings") {
    return platform::CheckSettings("unchained");
  }
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--chosen") {
    const std::string_view n = args.size() >= 2 ? args[1] : std::string_view{};
    if (n.empty() || n.size() > 3 ||
        !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return 2;
    }
    g_start = std::stoi(std::string(n));
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1 && args.size() != 2) return 2;
  if (args.size() == 2) {
    std::ifstream report(std::string(args[1]), std::ios::binary);
    g_report = ScreenLines(std::string(std::istreambuf_iterator<char>(report), {}));
  }
  std::ifstream list{std::string(args[0])};
  std::string line;
  while (std::getline(list, line) && g_items.size() < kMaxListed) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    g_items.push_back(Item{line.substr(0, tab), line.substr(tab + 1)});
    g_name_width = std::max(g_name_width, static_cast<int>(tab) + 1);
  }
  return platform::RunProgram({"unchained", {}, Main});
}
