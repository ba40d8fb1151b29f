// flidemo: plays KAVELORN.FLI in the unchained 320x200 mode at the speed the
// file gives, over and over until a key is pressed, then says thank you.
#include "demo.h"

#include "platform/runtime/console.h"
#include "platform/runtime/key_input.h"
#include "platform/runtime/runtime.h"
#include "toolkit/colorio.h"
#include "toolkit/fli.h"
#include "toolkit/modes.h"
#include "toolkit/timer.h"

namespace rt = platform::runtime;

namespace {

FliFile Animation;

void Main() {
  InitUnchained();
  FliOpen(Animation, "KAVELORN.FLI", 65535);
  const bool opened = Animation.Flags == 0;
  if (opened) {
    StartTimer();
    do {
      TickCount = 0;
      FliPlayFrame(Animation, nullptr);
      // Decoding time is part of the frame's interval: the count started before it.
      while (static_cast<int32_t>(static_cast<uint32_t>(TickCount)) <=
             static_cast<int32_t>(Animation.Speed)) {
      }
    } while (!rt::KeyPressed());
    rt::ReadKey();
    StopTimer();
  }
  FliClose(Animation);
  RestoreTextMode();
  if (!opened) rt::WriteLn("KAVELORN.FLI: ", FliProblemText(FliReport));
  rt::WriteLn("Thanx to Zebrund for KAVELORN.FLI");
}

}  // namespace

namespace flidemo {

platform::Program Program() { return {"flidemo", {InitColorIo, InitModes}, Main}; }

}  // namespace flidemo
