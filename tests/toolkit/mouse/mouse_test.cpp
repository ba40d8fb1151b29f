// The toolkit's pointer on the emulated PC: motion from the mouse driver's
// interrupt moves it on the page on display, the background comes back, the
// visibility flag guards the handler, and the driver is handed back at the end.
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/program.h"
#include "platform/runtime/exit_chain.h"
#include "tests/toolkit/image/planar_pc.h"
#include "tests/toolkit/mouse/mouse_fixture.h"
#include "toolkit/image.h"

namespace toolkit_testing {
namespace {

class MouseTest : public MouseFixture {
 protected:
  // 320x400 with two pages, every pixel of both pages patterned, the unit started.
  void Start(bool mouse = true) {
    Boot(mouse);
    InitImage();
    InitMouse();
    InitUnchained();
    SetModeSize(320, 400);
    LoadPattern(0, Pattern);
    LoadPattern(1, Pattern);
  }
  // Whether the page shows the pattern with the arrow (in `colour`) at (px, py).
  void ExpectArrowAt(int page, int px, int py, uint8_t colour) {
    for (int y = py - 2; y < py + 10; ++y) {
      for (int x = px - 2; x < px + 6; ++x) {
        if (x < 0 || y < 0) continue;
        const bool on = x >= px && x < px + 4 && y >= py && y < py + 8 && kArrow[y - py][x - px];
        ASSERT_EQ(Pixel(x, y, page), on ? colour : Pattern(x, y))
            << "page " << page << " pixel " << x << "," << y << " arrow at " << px << "," << py;
      }
    }
  }
  void ExpectPatternAround(int page, int px, int py) {
    for (int y = py - 2; y < py + 10; ++y) {
      for (int x = px - 2; x < px + 6; ++x) {
        if (x < 0 || y < 0) continue;
        ASSERT_EQ(Pixel(x, y, page), Pattern(x, y)) << "page " << page << " " << x << "," << y;
      }
    }
  }
};

TEST_F(MouseTest, StartUpFindsTheDriverAndInstallsMotionOnly) {
  Start();
  EXPECT_EQ(MousePresent, 0xFF);
  EXPECT_EQ(PointerVisible, 0);
  EXPECT_EQ(MouseRatioX, 1024);
  EXPECT_EQ(MouseRatioY, 1024);
  // The arrow block: 4 x 8, 32 pixels.
  const std::vector<uint8_t> header = BlockBytes(PointerShape, 6);
  EXPECT_EQ(header, (std::vector<uint8_t>{4, 0, 8, 0, 32, 0}));
  const std::vector<uint8_t> pixels = BlockBytes(PointerShape + 6, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(pixels[i], kArrow[i / 4][i % 4]) << i;
  // Exchanging the handler for itself reads back what the unit installed.
  platform::Registers regs;
  regs.ax = 0x0014;
  platform::Intr(0x33, regs);
  EXPECT_EQ(regs.cx, 1) << "position changes only";
  EXPECT_TRUE(pc().machine().IsHandler(platform::FarPtr{regs.es, regs.dx}));
  platform::Intr(0x33, regs);  // put it back
}

TEST_F(MouseTest, MotionDrawsOnTheDisplayedPageAndRestoresTheBackground) {
  Start();
  ShowPage(1);
  SetActivePage(0);
  ScreenState.DrawColor = 3;
  ShowPointer();
  ExpectArrowAt(1, 0, 0, 15);
  // 512 mickeys of 1024 across 320 columns: column 160; 256 of 1024 down 400 rows: row 100.
  Move(512, 256);
  ExpectPatternAround(1, 0, 0);
  ExpectArrowAt(1, 160, 100, 15);
  EXPECT_EQ(X(), 160);
  EXPECT_EQ(Y(), 100);
  ExpectPatternAround(0, 160, 100);
  EXPECT_EQ(ScreenState.ActivePage, 0) << "the handler puts the program's page back";
  EXPECT_EQ(ScreenState.ActiveSegment, 0xA000);
  EXPECT_EQ(ScreenState.DrawColor, 3);
  Move(-32, 8);  // 480 mickeys: 150; 264: 103 (103.1)
  ExpectPatternAround(1, 160, 100);
  ExpectArrowAt(1, 150, 103, 15);
  HidePointer();
  ExpectPatternAround(1, 150, 103);
}

TEST_F(MouseTest, ShowTwiceDrawsOnceAndHideTwiceRestoresOnce) {
  Start();
  ShowPointer();
  ShowPointer();
  HidePointer();
  ExpectPatternAround(0, 0, 0);
  ShowPointer();
  HidePointer();
  PutPixel(0, 0, 200);  // the program's own drawing after hiding
  HidePointer();
  EXPECT_EQ(Pixel(0, 0), 200);
}

TEST_F(MouseTest, WhileHiddenTheHandlerDrawsNothingAndThePositionStays) {
  Start();
  Move(100, 100);
  ShowPointer();
  const int x0 = 100 * 320 / 1024, y0 = 100 * 400 / 1024;
  ExpectArrowAt(0, x0, y0, 15);
  HidePointer();
  Move(400, 300);
  ExpectPatternAround(0, x0, y0);
  ExpectPatternAround(0, 500 * 320 / 1024, 400 * 400 / 1024);
  EXPECT_EQ(X(), x0);
  EXPECT_EQ(Y(), y0);
  EXPECT_EQ(MickeyX, 500) << "the counts still follow the mouse";
  ShowPointer();  // the windows slide by the whole movement at once
  ExpectArrowAt(0, 500 * 320 / 1024, 400 * 400 / 1024, 15);
}

TEST_F(MouseTest, TheWindowSlidesAtTheEdges) {
  Start();
  ShowPointer();
  struct Case {
    int dx, dy;
    uint16_t x, y;
  } cases[] = {
      {1023, 0, 319, 0},    // 1023 * 320 div 1024
      {500, 0, 319, 0},     // pushed the window along
      {-1023, 0, 0, 0},     // back to the left edge
      {-50, 1023, 0, 399},  // 1023 * 400 div 1024
      {0, 2000, 0, 399},    //
      {51, -1023, 15, 0},   // 51 * 320 div 1024
  };
  for (const Case& c : cases) {
    Move(c.dx, c.dy);
    EXPECT_EQ(X(), c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(Y(), c.y) << c.dx << "," << c.dy;
  }
  HidePointer();
}

TEST_F(MouseTest, ALargerRatioKeepsThePlaceAndSlowsThePointer) {
  Start();
  ShowPointer();
  Move(512, 512);
  EXPECT_EQ(X(), 160);
  EXPECT_EQ(Y(), 200);
  SetMouseRatio(4096, 4096);
  EXPECT_EQ(MouseRatioX, 4096);
  Move(64, 64);  // 2112 of 4096: 165 across 320, 206 down 400
  EXPECT_EQ(X(), 165);
  EXPECT_EQ(Y(), 206);
  EXPECT_TRUE(pc().machine().interrupts_enabled());
  HidePointer();
}

TEST_F(MouseTest, StylesDrawInPointerColourOwnColoursOrNothing) {
  struct Case {
    uint8_t style;
    bool drawn;
    uint8_t colour;
  } cases[] = {{0, true, 9}, {1, true, 1}, {2, false, 0}, {255, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    Start();
    PointerStyle = c.style;
    PointerColor = 9;
    ShowPointer();
    Move(320, 64);  // 100, 25
    EXPECT_EQ(X(), 100);
    EXPECT_EQ(Y(), 25);
    if (c.drawn) {
      ExpectArrowAt(0, 100, 25, c.colour);
    } else {
      ExpectPatternAround(0, 100, 25);
    }
    HidePointer();
    ExpectPatternAround(0, 100, 25);
  }
}

TEST_F(MouseTest, AtTheRightEdgeTheShapeIsClippedAndTheSavedBytesGoBack) {
  Start();
  ShowPointer();
  Move(1018, 32);  // column 318 (1018 * 320 div 1024), row 12
  ASSERT_EQ(X(), 318);
  ASSERT_EQ(Y(), 12);
  for (int y = 12; y < 20; ++y) {
    for (int x = 318; x < 320; ++x) {
      EXPECT_EQ(Pixel(x, y), kArrow[y - 12][x - 318] ? 15 : Pattern(x, y)) << x << "," << y;
    }
    // The masked put stops at the line's end; the next line's first pixels stay.
    EXPECT_EQ(Pixel(0, y + 1), Pattern(0, y + 1));
    EXPECT_EQ(Pixel(1, y + 1), Pattern(1, y + 1));
  }
  // The saved rectangle ran on into those first pixels of the next line.
  const std::vector<uint8_t> saved = BlockBytes(PointerBackground + 6, 32);
  EXPECT_EQ(saved[2], Pattern(0, 13));
  EXPECT_EQ(saved[3], Pattern(1, 13));
  PutPixel(0, 13, 77);  // only while hidden in a real program; here it checks the restore
  HidePointer();
  EXPECT_EQ(Pixel(0, 13), Pattern(0, 13)) << "the restore writes back exactly what was saved";
  for (int y = 12; y < 20; ++y) {
    for (int x = 318; x < 320; ++x) EXPECT_EQ(Pixel(x, y), Pattern(x, y));
  }
}

TEST_F(MouseTest, ButtonsComeFromTheDriver) {
  Start();
  struct Case {
    bool press;
    int button;
    uint8_t state;
  } cases[] = {{true, 0, 1}, {true, 1, 3},  {false, 0, 2},
               {true, 2, 6}, {false, 1, 4}, {false, 2, 0}};
  for (const Case& c : cases) {
    if (c.press) {
      pc().mouse()->Press(c.button);
    } else {
      pc().mouse()->Release(c.button);
    }
    Deliver();
    EXPECT_EQ(GetMouseButtons(), c.state) << (c.press ? "press " : "release ") << c.button;
  }
}

TEST_F(MouseTest, TheHandlerGivesEveryRegisterBack) {
  Start();
  ShowPointer();
  platform::Registers regs;
  regs.ax = 0x0014;
  platform::Intr(0x33, regs);
  const platform::FarPtr handler{regs.es, regs.dx};
  platform::Intr(0x33, regs);
  platform::Registers call;
  call.ax = 1;
  call.bx = 0x1234;
  call.cx = 0x5678;
  call.dx = 0x9ABC;
  call.si = 640;  // 200 columns
  call.di = 512;  // 200 rows
  call.bp = 0xBEEF;
  call.ds = 0x1111;
  call.es = 0x2222;
  const platform::Registers before = call;
  pc().machine().CallFar(handler, call);
  EXPECT_EQ(X(), 200);
  EXPECT_EQ(Y(), 200);
  ExpectArrowAt(0, 200, 200, 15);
  const uint16_t got[] = {call.ax, call.bx, call.cx, call.dx, call.si,
                          call.di, call.bp, call.ds, call.es};
  const uint16_t want[] = {before.ax, before.bx, before.cx, before.dx, before.si,
                           before.di, before.bp, before.ds, before.es};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], want[i]) << "register " << i;
  HidePointer();
}

TEST_F(MouseTest, WithoutADriverThePointerIsDrawnOnceAndNeverMoves) {
  Start(false);
  EXPECT_EQ(MousePresent, 0);
  EXPECT_EQ(pc().mouse(), nullptr);
  ShowPointer();
  ExpectArrowAt(0, 0, 0, 15);
  EXPECT_EQ(GetMouseButtons(), 0);
  HidePointer();
  ExpectPatternAround(0, 0, 0);
  platform::runtime::RunExitChain();  // hands back nothing, harmlessly
  EXPECT_EQ(platform::runtime::ExitProc(), nullptr);
}

// Every int 33h call the program makes, passed through to the driver.
struct DriverCall {
  platform::Registers in, out;
};
std::vector<DriverCall> g_driver_calls;
platform::FarPtr g_driver;

void RecordDriverCall(platform::Registers& regs) {
  DriverCall call{regs, {}};
  platform::Machine::Current().CallFar(g_driver, regs);
  call.out = regs;
  g_driver_calls.push_back(call);
}

int g_previous_handler_calls = 0;

TEST_F(MouseTest, ProgramEndHandsThePreviousHandlerBack) {
  struct Case {
    const char* name;
    void (*main_block)();
    int exit_code;
  } cases[] = {
      {"normal end",
       [] {
         ShowPointer();
         HidePointer();
       },
       0},
      {"Halt", [] { platform::runtime::Halt(4); }, 4},
      {"run-time error", [] { platform::runtime::RunError(203); }, 203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    platform::Machine& m = pc().machine();
    g_previous_handler_calls = 0;
    const platform::FarPtr previous = m.RegisterHandler(
        "resident handler", [](platform::Registers&) { ++g_previous_handler_calls; });
    platform::Registers regs;
    regs.ax = 0x0014;
    regs.cx = 0x1F;
    regs.es = previous.seg;
    regs.dx = previous.ofs;
    platform::Intr(0x33, regs);
    g_driver = m.GetVector(0x33);
    m.SetVector(0x33, m.RegisterHandler("int 33h recorder", RecordDriverCall));
    g_driver_calls.clear();

    const int code = platform::RunOnPc(
        pc(), {"mousetest", {InitColorIo, InitModes, InitImage, InitMouse}, c.main_block});
    EXPECT_EQ(code, c.exit_code);
    ASSERT_GE(g_driver_calls.size(), 4u);
    EXPECT_EQ(g_driver_calls[0].in.ax, 0x0000);
    EXPECT_EQ(g_driver_calls[1].in.ax, 0x0014);
    EXPECT_EQ(g_driver_calls[1].in.cx, 1);
    EXPECT_EQ(g_driver_calls[1].out.cx, 0) << "the start-up reset cleared the old mask";
    const DriverCall& exchange = g_driver_calls[g_driver_calls.size() - 2];
    EXPECT_EQ(exchange.in.ax, 0x0014);
    EXPECT_EQ(exchange.in.cx, g_driver_calls[1].out.cx) << "the mask found at start-up";
    EXPECT_EQ((platform::FarPtr{exchange.in.es, exchange.in.dx}),
              (platform::FarPtr{g_driver_calls[1].out.es, g_driver_calls[1].out.dx}));
    EXPECT_EQ(exchange.out.cx, 1) << "the unit's own handler was still installed";
    EXPECT_EQ((platform::FarPtr{exchange.out.es, exchange.out.dx}),
              (platform::FarPtr{g_driver_calls[1].in.es, g_driver_calls[1].in.dx}));
    EXPECT_EQ(g_driver_calls.back().in.ax, 0x0000) << "the driver is reset last";

    // Afterwards the driver calls no handler: the unit's is gone.
    m.SetVector(0x33, g_driver);
    regs = {};
    regs.ax = 0x0014;
    platform::Intr(0x33, regs);
    EXPECT_EQ(regs.cx, 0);
    EXPECT_TRUE((platform::FarPtr{regs.es, regs.dx}).null());
    const uint16_t mickeys = MickeyX;
    Move(300, 0);
    EXPECT_EQ(MickeyX, mickeys);
    EXPECT_EQ(g_previous_handler_calls, 0);
  }
}

}  // namespace
}  // namespace toolkit_testing
