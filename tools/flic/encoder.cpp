#include "tools/flic/encoder.h"

#include <algorithm>
#include <cstdio>

namespace flic {
namespace {

constexpr size_t kFileHeaderSize = 128;
constexpr size_t kFrameHeaderSize = 16;
constexpr size_t kChunkHeaderSize = 6;
constexpr size_t kStreamSize = 65536;  // frames and chunks from here on are read piecewise
constexpr int kMaxRun = 127;           // longest run or literal in one packet

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Set16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Set16(out, at, v & 0xFFFF);
  Set16(out, at + 2, v >> 16);
}

// Length of the run of equal values from `x`, at most `limit`.
int RunLength(const uint8_t* p, int x, int end, int limit) {
  int n = 1;
  while (x + n < end && n < limit && p[x + n] == p[x]) ++n;
  return n;
}

std::vector<uint8_t> EncodeByteRun(const std::vector<uint8_t>& pic, int w, int h, bool& ok) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = pic.data() + static_cast<size_t>(y) * w;
    const size_t count_at = out.size();
    out.push_back(0);
    int packets = 0;
    int x = 0;
    while (x < w) {
      const int run = RunLength(row, x, w, kMaxRun);
      if (run >= 3 || (run == 2 && x + run == w)) {
        out.push_back(static_cast<uint8_t>(run));  // positive: a run
        out.push_back(row[x]);
        x += run;
      } else {
        int n = 0;
        while (x + n < w && n < kMaxRun && RunLength(row, x + n, w, 3) < 3) ++n;
        out.push_back(static_cast<uint8_t>(-n));  // negative: literal pixels
        out.insert(out.end(), row + x, row + x + n);
        x += n;
      }
      ++packets;
    }
    if (packets > 255) {
      ok = false;
      return {};
    }
    out[count_at] = static_cast<uint8_t>(packets);
  }
  return out;
}

// Packets of one changed line for the byte delta (unit 1) or the word delta
// (unit 2, pixel pairs): skips over unchanged pixels, literal and run packets.
// The delta signs: positive literal, negative run.
int EncodeDeltaLine(const uint8_t* prev, const uint8_t* cur, int w, int unit,
                    std::vector<uint8_t>& out) {
  auto same = [&](int x) {
    for (int i = 0; i < unit; ++i)
      if (prev[x + i] != cur[x + i]) return false;
    return true;
  };
  auto equal_units = [&](int a, int b) {
    for (int i = 0; i < unit; ++i)
      if (cur[a + i] != cur[b + i]) return false;
    return true;
  };
  const int max_skip = unit == 1 ? 255 : 254;
  int packets = 0;
  int x = 0;
  int pending_skip = 0;
  while (x < w) {
    if (same(x)) {
      pending_skip += unit;
      x += unit;
      continue;
    }
    while (pending_skip > max_skip) {  // a long skip: empty packets carry it
      out.push_back(static_cast<uint8_t>(max_skip));
      out.push_back(0);
      pending_skip -= max_skip;
      ++packets;
    }
    out.push_back(static_cast<uint8_t>(pending_skip));
    pending_skip = 0;
    int run = 1;
    while (x + run * unit < w && run < kMaxRun && equal_units(x, x + run * unit)) ++run;
    if (run >= (unit == 1 ? 3 : 2)) {
      out.push_back(static_cast<uint8_t>(-run));
      out.insert(out.end(), cur + x, cur + x + unit);
      x += run * unit;
    } else {
      int n = 0;
      while (x + n * unit < w && n < kMaxRun) {
        const int at = x + n * unit;
        if (n > 0 && same(at) && (at + unit >= w || same(at + unit))) break;
        if (n > 0 && at + 2 * unit < w && equal_units(at, at + unit) &&
            equal_units(at, at + 2 * unit))
          break;
        ++n;
      }
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), cur + x, cur + x + n * unit);
      x += n * unit;
    }
    ++packets;
  }
  return packets;
}

std::vector<uint8_t> EncodeByteDelta(const std::vector<uint8_t>& prev,
                                     const std::vector<uint8_t>& cur, int w, int h, bool& ok) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < h; ++y) {
    if (std::equal(cur.begin() + y * w, cur.begin() + (y + 1) * w, prev.begin() + y * w)) continue;
    if (first < 0) first = y;
    last = y;
  }
  std::vector<uint8_t> out;
  if (first < 0) {
    Put16(out, 0);
    Put16(out, 0);
    return out;
  }
  Put16(out, static_cast<uint32_t>(first));
  Put16(out, static_cast<uint32_t>(last - first + 1));
  for (int y = first; y <= last; ++y) {
    const size_t count_at = out.size();
    out.push_back(0);
    const int packets = EncodeDeltaLine(prev.data() + y * w, cur.data() + y * w, w, 1, out);
    if (packets > 255) {
      ok = false;
      return {};
    }
    out[count_at] = static_cast<uint8_t>(packets);
  }
  return out;
}

std::vector<uint8_t> EncodeWordDelta(const std::vector<uint8_t>& prev,
                                     const std::vector<uint8_t>& cur, int w, int h, bool& ok) {
  if (w % 2 != 0) {
    ok = false;
    return {};
  }
  std::vector<uint8_t> out;
  Put16(out, 0);
  int lines = 0;
  int skip = 0;
  for (int y = 0; y < h; ++y) {
    if (std::equal(cur.begin() + y * w, cur.begin() + (y + 1) * w, prev.begin() + y * w)) {
      ++skip;
      continue;
    }
    if (skip > 0) Put16(out, static_cast<uint32_t>(0x10000 - skip));  // -skip: lines passed over
    skip = 0;
    const size_t count_at = out.size();
    Put16(out, 0);
    const int packets = EncodeDeltaLine(prev.data() + y * w, cur.data() + y * w, w, 2, out);
    if (packets >= 0x4000) {
      ok = false;
      return {};
    }
    Set16(out, count_at, static_cast<uint32_t>(packets));
    ++lines;
  }
  Set16(out, 0, static_cast<uint32_t>(lines));
  return out;
}

std::vector<uint8_t> Chunk(uint16_t type, const std::vector<uint8_t>& data, size_t min_size) {
  std::vector<uint8_t> out;
  const size_t size = std::max(kChunkHeaderSize + data.size(), min_size);
  Put32(out, static_cast<uint32_t>(size));
  Put16(out, type);
  out.insert(out.end(), data.begin(), data.end());
  out.resize(size, 0);
  return out;
}

struct Choice {
  uint16_t type = 0;
  std::vector<uint8_t> data;
};

// The smallest picture chunk for `cur`, or type 0 when nothing changed.
Choice ChoosePicture(const Frame& frame, const std::vector<uint8_t>* prev, const Options& o) {
  const std::vector<uint16_t> order = {kBlack, kDeltaFlc, kDeltaFli, kByteRun, kCopy};
  if (prev && *prev == frame.pixels && frame.picture_chunk == 0) return {};
  Choice best;
  bool have = false;
  for (const uint16_t type : order) {
    if (frame.picture_chunk != 0 && type != frame.picture_chunk) continue;
    if (o.big_chunks && type == kDeltaFli) continue;
    bool ok = true;
    std::vector<uint8_t> data = EncodePicture(type, prev, frame.pixels, o.width, o.height, ok);
    if (!ok) continue;
    if (!have || data.size() < best.data.size()) {
      best = {type, std::move(data)};
      have = true;
    }
  }
  if (!have && frame.picture_chunk != 0) {
    Frame any = frame;
    any.picture_chunk = 0;
    return ChoosePicture(any, prev, o);
  }
  return best;
}

}  // namespace

std::vector<uint8_t> EncodePicture(uint16_t type, const std::vector<uint8_t>* previous,
                                   const std::vector<uint8_t>& picture, uint16_t width,
                                   uint16_t height, bool& possible) {
  possible = true;
  const int w = width;
  const int h = height;
  switch (type) {
    case kBlack:
      possible = std::all_of(picture.begin(), picture.end(), [](uint8_t v) { return v == 0; });
      return {};
    case kCopy:
      // The copy chunk fills the page byte after byte: only a 320x200 picture.
      possible = w == 320 && h == 200;
      return possible ? picture : std::vector<uint8_t>{};
    case kByteRun:
      return EncodeByteRun(picture, w, h, possible);
    case kDeltaFli:
      if (!previous) break;
      return EncodeByteDelta(*previous, picture, w, h, possible);
    case kDeltaFlc:
      if (!previous) break;
      return EncodeWordDelta(*previous, picture, w, h, possible);
    default:
      break;
  }
  possible = false;
  return {};
}

std::vector<uint8_t> EncodeColours(uint16_t type, const Palette* previous, const Palette& palette) {
  const int shift = type == kColor64 ? 2 : 0;
  std::vector<uint8_t> out;
  Put16(out, 0);
  int packets = 0;
  int index = 0;
  int entry = 0;
  auto changed = [&](int e) {
    if (!previous) return true;
    for (int c = 0; c < 3; ++c)
      if (((*previous)[3 * e + c] >> shift) != (palette[3 * e + c] >> shift)) return true;
    return false;
  };
  while (entry < 256) {
    if (!changed(entry)) {
      ++entry;
      continue;
    }
    int end = entry;
    while (end < 256 && changed(end)) ++end;
    out.push_back(static_cast<uint8_t>(entry - index));  // skip from the last packet's end
    out.push_back(static_cast<uint8_t>(end - entry));    // 256 entries are written as 0
    for (int e = entry; e < end; ++e)
      for (int c = 0; c < 3; ++c) out.push_back(static_cast<uint8_t>(palette[3 * e + c] >> shift));
    index = end;
    entry = end;
    ++packets;
  }
  Set16(out, 0, static_cast<uint32_t>(packets));
  return out;
}

Encoded Encode(const std::vector<Frame>& frames, const Options& o) {
  Encoded result;
  std::vector<uint8_t>& file = result.bytes;
  file.assign(kFileHeaderSize, 0);
  Set16(file, 4, o.flc ? kFlcMagic : kFliMagic);
  Set16(file, 6, static_cast<uint32_t>(frames.size()));
  Set16(file, 8, o.width);
  Set16(file, 10, o.height);
  Set16(file, 12, 8);  // bits per pixel
  Set16(file, 14, 3);  // flags: the file was finished and closed
  if (o.flc) {
    Set32(file, 16, o.speed);
  } else {
    Set16(file, 16, o.speed);
  }

  // Frames 1..n, then the ring frame: the last picture back into the first.
  std::vector<const Frame*> order;
  for (const Frame& f : frames) order.push_back(&f);
  if (!frames.empty()) order.push_back(&frames.front());

  const std::vector<uint8_t>* prev_pixels = nullptr;
  const Palette* prev_palette = nullptr;
  for (size_t i = 0; i < order.size(); ++i) {
    Frame frame = *order[i];
    if (i + 1 == order.size() && order.size() > 1) {
      frame.picture_chunk = 0;  // the ring frame is always the smallest change
      frame.colour_chunk = 0;
    }
    if (o.flc && i == 0) Set32(file, 80, static_cast<uint32_t>(file.size()));
    if (o.flc && i == 1) Set32(file, 84, static_cast<uint32_t>(file.size()));
    std::vector<uint8_t> body;
    FrameReport report;
    const uint16_t colour_type =
        frame.colour_chunk ? frame.colour_chunk : (o.flc ? kColor256 : kColor64);
    const std::vector<uint8_t> colours = EncodeColours(colour_type, prev_palette, frame.palette);
    if (colours.size() > 2 || frame.colour_chunk != 0) {
      const std::vector<uint8_t> c = Chunk(colour_type, colours, 0);
      body.insert(body.end(), c.begin(), c.end());
      report.chunk_types.push_back(colour_type);
    }
    const Choice picture = ChoosePicture(frame, prev_pixels, o);
    // A copy chunk is always 64000 bytes: decoders take a longer one for a bad file.
    const bool pad_picture = o.big_chunks && picture.type != kCopy;
    if (picture.type != 0) {
      const std::vector<uint8_t> c =
          Chunk(picture.type, picture.data, pad_picture ? kStreamSize : 0);
      body.insert(body.end(), c.begin(), c.end());
      report.chunk_types.push_back(picture.type);
    }
    if (o.big_frames && kFrameHeaderSize + body.size() < kStreamSize) {
      // An empty word delta (no lines) whose size makes the frame 64 KB.
      const size_t pad =
          std::max(kStreamSize - kFrameHeaderSize - body.size(), kChunkHeaderSize + 2);
      const std::vector<uint8_t> c = Chunk(kDeltaFlc, {0, 0}, pad);
      body.insert(body.end(), c.begin(), c.end());
      report.chunk_types.push_back(kDeltaFlc);
    }
    const size_t frame_at = file.size();
    Put32(file, static_cast<uint32_t>(kFrameHeaderSize + body.size()));
    Put16(file, kFrameMagic);
    Put16(file, static_cast<uint32_t>(report.chunk_types.size()));
    file.resize(file.size() + 8, 0);
    file.insert(file.end(), body.begin(), body.end());
    report.size = static_cast<uint32_t>(file.size() - frame_at);
    result.frames.push_back(report);
    prev_pixels = &order[i]->pixels;
    prev_palette = &order[i]->palette;
  }
  Set32(file, 0, static_cast<uint32_t>(file.size()));
  return result;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace flic
