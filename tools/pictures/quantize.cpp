#include "tools/pictures/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace pictures {
namespace {

struct ColourCount {
  uint32_t rgb;  // 0xRRGGBB
  uint32_t count;
};

int Channel(uint32_t rgb, int channel) { return (rgb >> (16 - 8 * channel)) & 0xFF; }

struct Box {
  size_t begin;
  size_t end;
  double error;  // summed squared distance to the box's mean: the split goes where it is largest
  int widest;    // the channel with the largest spread
};

Box MakeBox(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
  double n = 0, sum[3] = {0, 0, 0}, sum_sq[3] = {0, 0, 0};
  for (size_t i = begin; i < end; ++i) {
    n += colours[i].count;
    for (int c = 0; c < 3; ++c) {
      double v = Channel(colours[i].rgb, c);
      sum[c] += v * colours[i].count;
      sum_sq[c] += v * v * colours[i].count;
    }
  }
  Box box{begin, end, 0.0, 0};
  double widest = -1;
  for (int c = 0; c < 3; ++c) {
    double variance = sum_sq[c] - sum[c] * sum[c] / n;
    box.error += variance;
    if (variance > widest) {
      widest = variance;
      box.widest = c;
    }
  }
  if (end - begin < 2) box.error = 0;
  return box;
}

Rgb BoxMean(const std::vector<ColourCount>& colours, const Box& box) {
  double n = 0, sum[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    n += colours[i].count;
    for (int c = 0; c < 3; ++c)
      sum[c] += static_cast<double>(Channel(colours[i].rgb, c)) * colours[i].count;
  }
  auto mean = [&](int c) { return static_cast<uint8_t>(std::lround(sum[c] / n)); };
  return Rgb{mean(0), mean(1), mean(2)};
}

std::vector<ColourCount> CountColours(const std::vector<const RgbImage*>& images) {
  std::vector<uint32_t> packed;
  size_t total = 0;
  for (const RgbImage* image : images) total += image->pixels.size();
  packed.reserve(total);
  for (const RgbImage* image : images) {
    for (const Rgb& p : image->pixels) packed.push_back((p.r << 16) | (p.g << 8) | p.b);
  }
  std::sort(packed.begin(), packed.end());
  std::vector<ColourCount> colours;
  for (uint32_t rgb : packed) {
    if (!colours.empty() && colours.back().rgb == rgb) {
      ++colours.back().count;
    } else {
      colours.push_back({rgb, 1});
    }
  }
  return colours;
}

// Darkest first, so that entry 0 (what the demos clear the screen to) is the darkest colour.
void SortByBrightness(Palette& palette, size_t used) {
  auto key = [](const Rgb& c) {
    return std::make_pair(299 * c.r + 587 * c.g + 114 * c.b, (c.r << 16) | (c.g << 8) | c.b);
  };
  std::sort(palette.begin(), palette.begin() + used,
            [&](const Rgb& a, const Rgb& b) { return key(a) < key(b); });
}

// NearestEntry's answer, ties to the lowest index included, from the entries
// sorted by red: the search leaves a direction once red alone is further off
// than the best so far, which spares most of the table for a typical colour.
class NearestFinder {
 public:
  explicit NearestFinder(const Palette& palette) : palette_(palette) {
    for (int i = 0; i < static_cast<int>(order_.size()); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](int a, int b) {
      return std::make_pair(palette[a].r, a) < std::make_pair(palette[b].r, b);
    });
  }

  int Find(int r, int g, int b) const {
    const int start =
        static_cast<int>(std::lower_bound(order_.begin(), order_.end(), r,
                                          [&](int e, int red) { return palette_[e].r < red; }) -
                         order_.begin());
    int best = 0;
    int best_distance = 1 << 30;
    auto consider = [&](int e) {
      const int dr = r - palette_[e].r, dg = g - palette_[e].g, db = b - palette_[e].b;
      if (dr * dr > best_distance) return false;  // and so is every entry further on
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance || (distance == best_distance && e < best)) {
        best_distance = distance;
        best = e;
      }
      return true;
    };
    for (int i = start; i < static_cast<int>(order_.size()) && consider(order_[i]); ++i) {
    }
    for (int i = start - 1; i >= 0 && consider(order_[i]); --i) {
    }
    return best;
  }

 private:
  const Palette& palette_;
  std::array<int, std::tuple_size_v<Palette>> order_{};
};

}  // namespace

Palette MedianCutPalette(const RgbImage& image) { return MedianCutPalette({&image}); }

Palette MedianCutPalette(const std::vector<const RgbImage*>& images) {
  Palette palette{};
  std::vector<ColourCount> colours = CountColours(images);
  if (colours.size() <= palette.size()) {
    for (size_t i = 0; i < colours.size(); ++i) {
      uint32_t c = colours[i].rgb;
      palette[i] =
          Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    SortByBrightness(palette, colours.size());
    return palette;
  }
  std::vector<Box> boxes{MakeBox(colours, 0, colours.size())};
  while (boxes.size() < palette.size()) {
    auto worst = std::max_element(boxes.begin(), boxes.end(),
                                  [](const Box& a, const Box& b) { return a.error < b.error; });
    if (worst->error <= 0) break;
    Box box = *worst;
    int c = box.widest;
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [c](const ColourCount& a, const ColourCount& b) {
                return Channel(a.rgb, c) < Channel(b.rgb, c) ||
                       (Channel(a.rgb, c) == Channel(b.rgb, c) && a.rgb < b.rgb);
              });
    double total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    // Weighted median, kept strictly inside so both halves hold a colour.
    double seen = 0;
    size_t split = box.begin + 1;
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
      seen += colours[i].count;
      split = i + 1;
      if (seen >= total / 2) break;
    }
    *worst = MakeBox(colours, box.begin, split);
    boxes.push_back(MakeBox(colours, split, box.end));
  }
  for (size_t i = 0; i < boxes.size(); ++i) palette[i] = BoxMean(colours, boxes[i]);
  SortByBrightness(palette, boxes.size());
  return palette;
}

int NearestEntry(const Palette& palette, int r, int g, int b) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    int dr = r - palette[i].r, dg = g - palette[i].g, db = b - palette[i].b;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

IndexedImage MapToPalette(const RgbImage& image, const Palette& palette, bool dither) {
  IndexedImage out(image.width, image.height);
  out.palette = palette;
  std::unordered_map<uint32_t, uint8_t> cache;
  const NearestFinder nearest(palette);
  auto lookup = [&](int r, int g, int b) {
    uint32_t key = (r << 16) | (g << 8) | b;
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    uint8_t index = static_cast<uint8_t>(nearest.Find(r, g, b));
    cache.emplace(key, index);
    return index;
  };
  // Error carried to this row and the next, one float triple per column plus a guard each side.
  std::vector<float> here(3 * (image.width + 2), 0.0f), below(3 * (image.width + 2), 0.0f);
  for (int y = 0; y < image.height; ++y) {
    std::fill(below.begin(), below.end(), 0.0f);
    for (int x = 0; x < image.width; ++x) {
      const Rgb& p = image.At(x, y);
      int want[3] = {p.r, p.g, p.b};
      float* e = &here[3 * (x + 1)];
      if (dither) {
        for (int c = 0; c < 3; ++c) {
          want[c] = std::clamp(static_cast<int>(std::lround(want[c] + e[c])), 0, 255);
        }
      }
      uint8_t index = lookup(want[0], want[1], want[2]);
      out.At(x, y) = index;
      if (!dither) continue;
      const Rgb& got = palette[index];
      float error[3] = {static_cast<float>(want[0] - got.r), static_cast<float>(want[1] - got.g),
                        static_cast<float>(want[2] - got.b)};
      for (int c = 0; c < 3; ++c) {
        here[3 * (x + 2) + c] += error[c] * 7 / 16;
        below[3 * x + c] += error[c] * 3 / 16;
        below[3 * (x + 1) + c] += error[c] * 5 / 16;
        below[3 * (x + 2) + c] += error[c] * 1 / 16;
      }
    }
    std::swap(here, below);
  }
  return out;
}

uint64_t SquaredError(const RgbImage& image, const IndexedImage& reduced) {
  uint64_t total = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& a = image.pixels[i];
    const Rgb& b = reduced.palette[reduced.pixels[i]];
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    total += static_cast<uint64_t>(dr * dr + dg * dg + db * db);
  }
  return total;
}

IndexedImage ReduceColours(const RgbImage& image, bool dither) {
  return MapToPalette(image, MedianCutPalette(image), dither);
}

}  // namespace pictures
