#include "platform/bgi/graph.h"

#include <array>
#include <filesystem>

#include "platform/bgi/driver_file.h"
#include "platform/core/bus.h"
#include "platform/runtime/heap.h"

namespace platform::bgi {
namespace {

constexpr uint8_t kVideoBios = 0x10;

struct UserDriver {
  std::string name;
  DetectRoutine detect = nullptr;
};

// The 8x8 patterns of SetFillStyle, one byte a row, bit 7 leftmost.
constexpr std::array<FillPattern, 12> kPatterns = {{
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // empty
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // solid
    {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},  // lines
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},  // thin rising
    {{0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}},  // thick rising
    {{0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}},  // thick falling
    {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},  // thin falling
    {{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},  // square grid
    {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},  // diagonal grid
    {{0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},  // interleave
    {{0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},  // wide dots
    {{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},  // close dots
}};

const BusCalls kBus = {In, Out, OutW, Intr, ReadMem8, ReadMem16, WriteMem8, WriteMem16, FillMem8};

// The graphics unit's state, as a DOS graphics library keeps it.
struct Graph {
  std::array<UserDriver, kMaxUserDrivers> drivers;
  int driver_count = 0;
  uint16_t buffer_size = kDefaultGraphBufSize;
  int16_t result = kGrOk;
  bool active = false;
  DriverFile file;
  FarPtr buffer;
  uint16_t buffer_taken = 0;
  uint8_t saved_mode = 3;
  ModeInfo info;
  uint8_t color = 0;
  uint8_t fill_color = 0;
  uint16_t fill_pattern = kSolidFill;
};

Graph& State() {
  static Graph graph;
  return graph;
}

const DriverOps* Ops() {
  Graph& g = State();
  if (!g.active) {
    g.result = kGrNoInitGraph;
    return nullptr;
  }
  return g.file.ops();
}

void Fail(int16_t& graph_driver, int16_t code) {
  State().result = code;
  graph_driver = code;
}

uint8_t CurrentBiosMode() {
  Registers r;
  r.ax = 0x0F00;
  Intr(kVideoBios, r);
  return r.al() & 0x7F;
}

void SetBiosMode(uint8_t mode) {
  Registers r;
  r.ax = mode;
  Intr(kVideoBios, r);
}

}  // namespace

int16_t InstallUserDriver(std::string_view name, DetectRoutine detect) {
  Graph& g = State();
  for (int i = 0; i < g.driver_count; ++i) {
    if (g.drivers[i].name == name) {
      g.drivers[i].detect = detect;
      return static_cast<int16_t>(kFirstUserDriver + i);
    }
  }
  if (g.driver_count == kMaxUserDrivers) {
    g.result = kGrError;
    return kGrError;
  }
  g.drivers[g.driver_count] = UserDriver{std::string(name), detect};
  return static_cast<int16_t>(kFirstUserDriver + g.driver_count++);
}

void InitGraph(int16_t& graph_driver, int16_t& graph_mode, std::string_view path) {
  Graph& g = State();
  // A second InitGraph starts over; the earlier driver's memory and mode go with it.
  if (g.active) CloseGraph();
  g.result = kGrOk;
  if (graph_driver == kDetect) {
    for (int i = 0; i < g.driver_count && graph_driver == kDetect; ++i) {
      if (g.drivers[i].detect == nullptr) continue;
      const int16_t mode = g.drivers[i].detect();
      if (mode >= 0) {
        graph_driver = static_cast<int16_t>(kFirstUserDriver + i);
        graph_mode = mode;
      }
    }
    if (graph_driver == kDetect) return Fail(graph_driver, kGrNotDetected);
  }
  const int index = graph_driver - kFirstUserDriver;
  if (index < 0 || index >= g.driver_count) return Fail(graph_driver, kGrInvalidDriver);

  const std::filesystem::path dir =
      path.empty() ? std::filesystem::current_path() : std::filesystem::path(path);
  const auto file = FindDriverFile(dir, g.drivers[index].name);
  if (!file) return Fail(graph_driver, kGrFileNotFound);
  if (const int16_t loaded = g.file.Load(*file, &kBus); loaded != kGrOk) {
    return Fail(graph_driver, loaded);
  }
  const DriverOps& ops = *g.file.ops();
  if (graph_mode < 0 || graph_mode >= ops.mode_count) {
    g.file.Unload();
    return Fail(graph_driver, kGrInvalidMode);
  }
  if (runtime::MaxAvail() < g.buffer_size) {
    g.file.Unload();
    return Fail(graph_driver, kGrNoLoadMem);
  }
  runtime::GetMem(g.buffer, g.buffer_size);
  g.buffer_taken = g.buffer_size;
  g.saved_mode = CurrentBiosMode();
  g.info = ModeInfo{};
  const int16_t entered =
      ops.init(static_cast<uint16_t>(graph_mode), g.buffer, g.buffer_taken, &g.info);
  if (entered != kGrOk) {
    runtime::FreeMem(g.buffer, g.buffer_taken);
    g.file.Unload();
    return Fail(graph_driver, entered);
  }
  g.active = true;
  g.color = static_cast<uint8_t>(g.info.max_colour);
  g.fill_color = g.color;
  g.fill_pattern = kSolidFill;
  ops.clear(0);
}

void CloseGraph() {
  Graph& g = State();
  if (!g.active) {
    g.result = kGrNoInitGraph;
    return;
  }
  g.file.ops()->close();
  SetBiosMode(g.saved_mode);
  runtime::FreeMem(g.buffer, g.buffer_taken);
  g.buffer_taken = 0;
  g.file.Unload();
  g.active = false;
  g.info = ModeInfo{};
}

int16_t GraphResult() {
  Graph& g = State();
  const int16_t result = g.result;
  g.result = kGrOk;
  return result;
}

std::string GraphErrorMsg(int16_t error_code) {
  switch (error_code) {
    case kGrOk:
      return "No error";
    case kGrNoInitGraph:
      return "Graphics not initialised (use InitGraph)";
    case kGrNotDetected:
      return "Graphics hardware not detected";
    case kGrFileNotFound:
      return "Driver file not found";
    case kGrInvalidDriver:
      return "Invalid driver file";
    case kGrNoLoadMem:
      return "Not enough memory to load the driver";
    case kGrNoFloodMem:
      return "Out of memory in flood fill";
    case kGrInvalidMode:
      return "Invalid graphics mode for the selected driver";
    case kGrError:
      return "Graphics error";
    default:
      return "Graphics error #" + std::to_string(error_code);
  }
}

void SetGraphBufSize(uint16_t size) { State().buffer_size = size; }

void ClearDevice() {
  if (const DriverOps* ops = Ops()) ops->clear(0);
}

void SetColor(uint16_t color) { State().color = static_cast<uint8_t>(color); }
uint16_t GetColor() { return State().color; }
uint16_t GetMaxX() { return State().info.max_x; }
uint16_t GetMaxY() { return State().info.max_y; }
uint16_t GetMaxColor() { return State().info.max_colour; }

void PutPixel(int16_t x, int16_t y, uint16_t color) {
  if (const DriverOps* ops = Ops()) ops->put_pixel(x, y, static_cast<uint8_t>(color));
}

uint16_t GetPixel(int16_t x, int16_t y) {
  const DriverOps* ops = Ops();
  return ops != nullptr ? ops->get_pixel(x, y) : 0;
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (const DriverOps* ops = Ops()) ops->line(x1, y1, x2, y2, State().color);
}

void SetFillStyle(uint16_t pattern, uint16_t color) {
  Graph& g = State();
  if (pattern >= kPatterns.size()) {
    g.result = kGrError;
    return;
  }
  g.fill_pattern = pattern;
  g.fill_color = static_cast<uint8_t>(color);
}

void FloodFill(int16_t x, int16_t y, uint16_t border) {
  const DriverOps* ops = Ops();
  if (ops == nullptr) return;
  Graph& g = State();
  const int16_t result =
      ops->flood_fill(x, y, static_cast<uint8_t>(border), g.fill_color, &kPatterns[g.fill_pattern]);
  if (result != kGrOk) g.result = result;
}

}  // namespace platform::bgi
