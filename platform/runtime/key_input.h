// Keyboard reads through the keyboard BIOS (int 16h).
#pragma once

namespace platform::runtime {

// Waits for a key and returns its character without echo. A key without a
// character (function and cursor keys) returns 0 and, on the next call, its
// scan code.
char ReadKey();
// True while a key is waiting, including the scan code half of an extended
// key; consumes nothing.
bool KeyPressed();

}  // namespace platform::runtime
