/*
 * Records a sequence of pictures as a looping animated GIF, storing only the rectangle that
 * changed from one picture to the next. Open writes the header, then Add finds the rectangle,
 * builds its palette and indices and writes the image, and Close adds the trailer. The canvas
 * keeps what a decoder is showing, and an unchanged picture only lengthens the previous delay. A
 * failed write is remembered in failed_ and stops later output.
 */
#include "platform/frontend/gif_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform::frontend {
namespace {

// Format bytes (GIF89a).
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kLocalTableFlag = 0x80;
// Graphic control: disposal method 1, leave the image in place for the next.
constexpr uint8_t kDisposalKeep = 1 << 2;
// The delay field has 16 bits and counts hundredths of a second, so one image lasts about 655
// seconds at most.
constexpr uint64_t kMaxDelay = 0xFFFF;

// GIF stores words low byte first: 320, or 0x0140, becomes 0x40 0x01.
void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutText(std::vector<uint8_t>& out, std::string_view text) {
  for (char ch : text) out.push_back(static_cast<uint8_t>(ch));
}

// The bits of the smallest colour table that holds `count` colours (1 to 8).
int TableBits(size_t count) {
  // A GIF colour table has at least two entries, so one colour still gives 1 bit; 5 colours give 3
  // bits, a table of 8.
  int bits = 1;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

}  // namespace

GifWriter::~GifWriter() {
  // Reached with an open file only if Close was not called; the file then gets no trailer.
  if (file_) std::fclose(file_);
}

bool GifWriter::Open(const std::filesystem::path& path, int width, int height, std::string* error) {
  path_ = path.string();
  // Sizes are written as 16-bit words, so larger ones cannot be stored.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    if (error) *error = path_ + ": no picture to record";
    return false;
  }
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    if (error) *error = path_ + ": " + std::strerror(errno);
    return false;
  }
  width_ = width;
  height_ = height;
  canvas_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  out_.clear();
  PutText(out_, "GIF89a");
  // Logical screen: no global colour table, every image brings its own.
  PutWord(out_, static_cast<uint32_t>(width));
  PutWord(out_, static_cast<uint32_t>(height));
  out_.insert(out_.end(), {0x00, 0x00, 0x00});
  // NETSCAPE2.0: loop for ever, as a shared clip is expected to.
  out_.insert(out_.end(), {kExtensionIntroducer, kApplicationLabel, 11});
  PutText(out_, "NETSCAPE2.0");
  out_.insert(out_.end(), {3, 1, 0, 0, 0});
  return Put(out_);
}

bool GifWriter::Put(const std::vector<uint8_t>& bytes) {
  // After a first failure nothing more is written, so no later bytes follow a gap.
  if (failed_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
  }
  return !failed_;
}

// Trims equal rows from top and bottom, then narrows the columns over the rows left. Changes at
// (10, 5) and (12, 7) alone give x 10, y 5, width 3, height 3. Add takes a width of 0 to mean no
// change.
GifWriter::Rect GifWriter::Changed(std::span<const uint32_t> rgb) const {
  const auto w = static_cast<size_t>(width_);
  int top = 0, bottom = height_ - 1;
  auto row_same = [&](int y) {
    const size_t at = static_cast<size_t>(y) * w;
    return std::equal(rgb.begin() + static_cast<ptrdiff_t>(at),
                      rgb.begin() + static_cast<ptrdiff_t>(at + w),
                      canvas_.begin() + static_cast<ptrdiff_t>(at));
  };
  while (top < height_ && row_same(top)) ++top;
  // Past this point row top differs, so the upward search from the bottom stops there at the
  // latest.
  if (top == height_) return {};
  while (row_same(bottom)) --bottom;
  int left = width_, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* a = rgb.data() + static_cast<size_t>(y) * w;
    const uint32_t* b = canvas_.data() + static_cast<size_t>(y) * w;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    // Each row is searched only as far as the best edge so far, so left can only shrink and right
    // only grow.
    left = std::min(left, x);
    x = width_ - 1;
    while (x > right && a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Fills palette_ in order of first appearance and indices_ row by row within the rectangle, the
// order WriteImage stores them in.
void GifWriter::Index(std::span<const uint32_t> rgb, const Rect& rect) {
  // A slot counts as used only if it carries the current stamp, so a new image empties the hash
  // table without clearing it.
  ++stamp_;
  quantised_ = false;
  palette_.clear();
  indices_.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
  size_t n = 0;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const uint32_t* row = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      const uint32_t c = row[x];
      uint32_t slot = (c * 2654435761u) >> 22;  // Fibonacci hash onto 1024 slots
      // At most 256 of the 1024 slots are in use, so probing always ends.
      while (colour_stamps_[slot] == stamp_ && colour_keys_[slot] != c) {
        slot = (slot + 1) & (kColourSlots - 1);
      }
      if (colour_stamps_[slot] != stamp_) {
        if (palette_.size() == 256) {
          // More colours than a GIF image holds, which scan-out never makes:
          // a 3-3-2 colour cube rather than no picture.
          quantised_ = true;
          palette_.resize(256);
          for (uint32_t i = 0; i < 256; ++i) {
            palette_[i] = (i >> 5) * 255 / 7 << 16 | (i >> 2 & 7) * 255 / 7 << 8 | (i & 3) * 85;
          }
          size_t k = 0;
          for (int yy = rect.y; yy < rect.y + rect.h; ++yy) {
            for (int xx = rect.x; xx < rect.x + rect.w; ++xx) {
              const uint32_t p = rgb[static_cast<size_t>(yy) * static_cast<size_t>(width_) +
                                     static_cast<size_t>(xx)];
              // The whole rectangle is indexed again, since indices already stored refer to the
              // discarded palette. The top 3 bits of red, 3 of green and 2 of blue form the index:
              // 0xFF8000 gives 0xE0 | 0x10, or 0xF0.
              indices_[k++] =
                  static_cast<uint8_t>((p >> 16 & 0xE0) | (p >> 11 & 0x1C) | (p >> 6 & 0x03));
            }
          }
          return;
        }
        colour_stamps_[slot] = stamp_;
        colour_keys_[slot] = c;
        colour_indices_[slot] = static_cast<uint8_t>(palette_.size());
        palette_.push_back(c);
      }
      indices_[n++] = colour_indices_[slot];
    }
  }
}

bool GifWriter::WriteImage(const Rect& rect, uint16_t delay) {
  out_.clear();
  out_.insert(out_.end(), {kExtensionIntroducer, kGraphicControlLabel, 4, kDisposalKeep});
  const long at = std::ftell(file_);
  // The delay comes right after the four bytes now in out_, so its place in the file is known
  // before writing. -1 means the position is unknown and Lengthen must not rewrite it.
  last_delay_at_ = at < 0 ? -1 : at + static_cast<long>(out_.size());
  last_delay_ = delay;
  PutWord(out_, delay);
  out_.insert(out_.end(), {0, 0});  // no transparent colour; block terminator
  out_.push_back(kImageSeparator);
  PutWord(out_, static_cast<uint32_t>(rect.x));
  PutWord(out_, static_cast<uint32_t>(rect.y));
  PutWord(out_, static_cast<uint32_t>(rect.w));
  PutWord(out_, static_cast<uint32_t>(rect.h));
  const int bits = TableBits(palette_.size());
  // The size field holds one less than the bits, and the table must then be complete: 5 colours
  // need 8 entries, the last three filled with black.
  out_.push_back(static_cast<uint8_t>(kLocalTableFlag | (bits - 1)));
  for (size_t i = 0; i < (size_t{1} << bits); ++i) {
    const uint32_t c = i < palette_.size() ? palette_[i] : 0;
    out_.insert(out_.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                             static_cast<uint8_t>(c)});
  }
  // GIF does not allow a minimum code size below 2, even for a two-colour table.
  lzw_.Encode(indices_, std::max(2, bits), out_);
  ++frames_;
  return Put(out_);
}

// With 65000 stored and 1000 to add, 535 fills the field and the other 465 goes to a one-pixel
// image, whose own delay field can then grow in turn.
bool GifWriter::Lengthen(uint64_t delay) {
  while (delay > 0) {
    const uint64_t room = kMaxDelay - last_delay_;
    if (room > 0 && last_delay_at_ >= 0) {
      // The last image's delay field, rewritten in place.
      const uint64_t add = std::min(room, delay);
      last_delay_ = static_cast<uint16_t>(last_delay_ + add);
      const uint8_t bytes[2] = {static_cast<uint8_t>(last_delay_),
                                static_cast<uint8_t>(last_delay_ >> 8)};
      // The file position must go back to the end, or the next image would overwrite this one.
      if (std::fseek(file_, last_delay_at_, SEEK_SET) != 0 ||
          std::fwrite(bytes, 1, 2, file_) != 2 || std::fseek(file_, 0, SEEK_END) != 0) {
        failed_ = true;
        return false;
      }
      delay -= add;
      continue;
    }
    // A delay field is full: one pixel, unchanged, carries the rest.
    palette_.assign(1, canvas_[0]);
    // This replaces the palette and indices of the last picture, so Add must be done with them
    // before it calls here.
    indices_.assign(1, 0);
    const uint64_t part = std::min(delay, kMaxDelay);
    if (!WriteImage({0, 0, 1, 1}, static_cast<uint16_t>(part))) return false;
    delay -= part;
  }
  return true;
}

bool GifWriter::Add(std::span<const uint32_t> rgb, uint64_t delay) {
  if (!file_ || failed_ || rgb.size() != canvas_.size() || delay == 0) return false;
  Rect rect{0, 0, width_, height_};
  // The first picture is written whole: the canvas is still all zeros, and a comparison would
  // leave out black areas that no image has drawn yet.
  if (!first_) {
    rect = Changed(rgb);
    if (rect.w == 0) return Lengthen(delay);
  }
  first_ = false;
  Index(rgb, rect);
  const uint64_t now = std::min(delay, kMaxDelay);
  if (!WriteImage(rect, static_cast<uint16_t>(now))) return false;
  std::copy(rgb.begin(), rgb.end(), canvas_.begin());
  if (quantised_) {
    // The canvas holds what a decoder shows.
    size_t k = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      for (int x = rect.x; x < rect.x + rect.w; ++x) {
        canvas_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
            palette_[indices_[k++]];
      }
    }
  }
  // Comes after the canvas update, since a one-pixel image takes its colour from the canvas. With
  // nothing left to add, it returns true at once.
  return Lengthen(delay - now);
}

bool GifWriter::Close(std::string* error) {
  if (!file_) return false;
  if (!failed_) Put({kTrailer});
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed recording.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    if (error) *error = path_ + ": cannot write the recording";
    return false;
  }
  return true;
}

}  // namespace platform::frontend
