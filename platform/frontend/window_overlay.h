// What the window draws over the picture for the user and never into a capture:
// the short notice after F12 and the help for its keys. The text is laid out
// here as rectangles of host pixels, away from SDL, so that it can be checked
// without a display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::frontend {

// The window's keys as the help shows them, one a line.
const std::vector<std::string>& WindowHelpLines();

// The first NAME-NNNN.png (or another extension) in `dir` that does not exist
// yet (numbers from 0001).
std::filesystem::path NextCapturePath(const std::filesystem::path& dir, const std::string& name,
                                      const std::string& extension = ".png");

// The notice for a capture saved at `path`: its folder's name and its own
// ("saved captures/demo-0001.png"), short enough for a 320-pixel picture.
std::string CaptureNotice(const std::filesystem::path& path);
// The notice for a recording started into `path` ("recording captures/demo-0001.gif").
std::string RecordingNotice(const std::filesystem::path& path);

struct OverlayRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct OverlayLayout {
  OverlayRect box;                  // the dark panel behind the text
  std::vector<OverlayRect> pixels;  // the lit pixels of the glyphs, `scale` square each
};

// Where the 4:3 picture goes in an output of w x h pixels: as large as fits, centred.
OverlayRect PictureRect(int w, int h);

// Mickeys per host pixel, as a fraction, that move the PC's pointer one to one
// with the host's across a picture `picture_size` host pixels long, whose
// screen spans `span` pointer coordinates at `ratio` mickeys per 8 of them.
struct MickeyFraction {
  int64_t numerator = 0, denominator = 1;
};
MickeyFraction OneToOneMickeys(int picture_size, int span, int ratio);
// The UNCHAINED_MICKEYS_PER_PIXEL override as such a fraction (in millionths).
MickeyFraction FixedMickeys(double mickeys_per_pixel);
// Adds `pixels` of host motion at `per_pixel` to the exact sum of mickeys not
// yet sent; a new scale (another picture size or mode) starts the sum afresh.
void AddMotion(MickeyFraction& sum, const MickeyFraction& per_pixel, int pixels);
// The whole mickeys of `sum`, taken out of it: the fraction stays for later.
int TakeWholeMickeys(MickeyFraction& sum);

// The lines in the 8x8 ROM font, each glyph pixel `scale` host pixels wide,
// in a panel at the top left of `picture` (its left edge and top row in host
// pixels) inset by one glyph.
OverlayLayout LayOutText(const std::vector<std::string>& lines, const OverlayRect& picture,
                         int scale);

}  // namespace platform::frontend
