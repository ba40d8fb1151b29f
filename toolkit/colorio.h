// Unit colorio: makes the colour I/O addresses (CRTC at 3D4h/3D5h, Input
// Status 1 at 3DAh) the live ones on every VGA-class adapter.
#pragma once

void InitColorIo();
