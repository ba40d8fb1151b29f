// vesademo: the random drawing of drawdemo (ten lines, a cloud of dots and a
// flood fill) through the BGI library and the SVGA256 driver file for VESA
// boards, one picture per key until Escape.
#include "demo.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bgi/graph.h"
#include "platform/runtime/console.h"
#include "platform/runtime/exit_chain.h"
#include "platform/runtime/key_input.h"
#include "platform/runtime/random.h"

namespace bgi = platform::bgi;
namespace rt = platform::runtime;

namespace {

constexpr char kEscape = 27;

// The board is taken on trust: the user was told to leave if it has no VESA BIOS.
int16_t DetectVesa() { return 1; }

int16_t RandomX() { return static_cast<int16_t>(rt::Random(bgi::GetMaxX() + 1)); }
int16_t RandomY() { return static_cast<int16_t>(rt::Random(bgi::GetMaxY() + 1)); }

void DrawPicture() {
  bgi::ClearDevice();
  bgi::SetColor(10);
  for (int i = 0; i < 10; ++i) {
    const int16_t x1 = RandomX();
    const int16_t y1 = RandomY();
    const int16_t x2 = RandomX();
    const int16_t y2 = RandomY();
    bgi::Line(x1, y1, x2, y2);
  }
  const uint32_t dots = uint32_t{bgi::GetMaxY()} * bgi::GetMaxX() / 20;
  for (uint32_t i = 0; i < dots; ++i) {
    const int16_t x = RandomX();
    bgi::PutPixel(x, RandomY(), 10);
  }
  bgi::SetFillStyle(bgi::kSolidFill, 12);
  const int16_t x = RandomX();
  bgi::FloodFill(x, RandomY(), 10);
}

void Main() {
  rt::WriteLn("This program requires a VESA-compatible VGA board. Some boards");
  rt::WriteLn("require a TSR to be loaded in order to be VESA-compatible. If");
  rt::WriteLn("your VESA driver is not loaded, press ESC to exit this program.");
  if (rt::ReadKey() == kEscape) return;
  int16_t driver = bgi::InstallUserDriver("SVGA256", DetectVesa);
  int16_t mode = 1;
  bgi::InitGraph(driver, mode, "");
  if (const int16_t result = bgi::GraphResult(); result != bgi::kGrOk) {
    const std::string reason = bgi::GraphErrorMsg(result);
    rt::WriteLn("Cannot start graphics with SVGA256.BGI: ", std::string_view(reason));
    rt::Halt(1);
  }
  rt::Randomize();
  do {
    DrawPicture();
  } while (rt::ReadKey() != kEscape);
  bgi::CloseGraph();
}

}  // namespace

namespace vesademo {

platform::Program Program() { return {"vesademo", {}, Main}; }

}  // namespace vesademo
