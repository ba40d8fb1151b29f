// The web page front end (emscripten): the frame on display goes to the page's
// canvas, at most once per frame of the browser's screen; the page's keyboard
// and mouse events (queued by page.js) reach the PC as scan codes and mickeys;
// virtual time is paced to wall time, as in the window, unless the page asks
// to run flat out.
//
// The program is an ordinary function on the page's main thread (ASYNCIFY): it
// gives the browser its turn wherever the window would sleep, and at least
// every few milliseconds when it runs flat out. A page waiting for a key
// sleeps until an event arrives or the next virtual event is due.
//
// With a script (script=FILE), the headless engine runs it as natively, its
// captures handed to the page instead of written as PNG; once it has run out,
// the page's own input takes over.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend/settings.h"

namespace platform {
class Pc;
}

namespace platform::frontend {

class HeadlessFrontEnd;

// Puts the page's URL parameters into the environment as the UNCHAINED_*
// variables; false with a message on a bad parameter. `unpaced` says whether
// the page asked to run flat out.
bool TakePageParameters(bool* unpaced, std::string* error);

// Tells the page the program has ended with `code`, also before any PC ran
// (bad parameters: the message is on the page's console).
void PageEnded(int code);

class PageFrontEnd {
 public:
  PageFrontEnd(Pc& pc, const Settings& settings, bool paced);
  ~PageFrontEnd();
  PageFrontEnd(const PageFrontEnd&) = delete;
  PageFrontEnd& operator=(const PageFrontEnd&) = delete;

  // Attaches to the PC (retrace listener, idle hook, key waits); `script`, when
  // given, has the key waits until it has run out.
  void Open(HeadlessFrontEnd* script);

  // The headless engine's capture device: the frame the PC shows, to the page
  // under the file's name.
  bool Capture(const std::string& path, std::string* error);

  // Tells the page the program has ended with `code`.
  void Ended(int code);

  // page.js's picture(): the frame the PC shows now, as a capture takes it.
  void KeepPicture();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::frontend
