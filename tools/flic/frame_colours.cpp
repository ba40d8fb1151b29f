#include "tools/flic/frame_colours.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "tools/pictures/quantize.h"

namespace flic {
namespace {

using pictures::RgbImage;

// Frames that share one palette; `exact` ones have all their colours in it.
struct Group {
  std::vector<size_t> frames;
  bool exact = false;
  pictures::Palette palette{};
};

std::vector<uint32_t> DistinctColours(const RgbImage& image) {
  std::vector<uint32_t> packed;
  packed.reserve(image.pixels.size());
  for (const pictures::Rgb& p : image.pixels) packed.push_back((p.r << 16) | (p.g << 8) | p.b);
  std::sort(packed.begin(), packed.end());
  packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
  return packed;
}

// Each component as the 6-bit DAC value that will hold it shows it.
pictures::Palette SixBit(pictures::Palette palette) {
  auto six = [](uint8_t v) {
    const int level = (v * 63 + 127) / 255;
    return static_cast<uint8_t>((level << 2) | (level >> 4));
  };
  for (pictures::Rgb& c : palette) c = {six(c.r), six(c.g), six(c.b)};
  return palette;
}

pictures::Palette Reduce(const std::vector<const RgbImage*>& images, bool six_bit) {
  const pictures::Palette palette = pictures::MedianCutPalette(images);
  return six_bit ? SixBit(palette) : palette;
}

uint64_t ErrorUnder(const RgbImage& image, const pictures::Palette& palette) {
  return pictures::SquaredError(image, pictures::MapToPalette(image, palette, false));
}

// A palette change has to earn its colour chunk and its larger delta: a tenth
// less squared error, and at least one level of one component a pixel.
bool MeasurablyLower(uint64_t error, uint64_t than, size_t pixels) {
  return error * 10 < than * 9 && than - error >= uint64_t{pixels};
}

std::vector<const RgbImage*> Images(const std::vector<SourceFrame>& sources,
                                    const std::vector<size_t>& frames) {
  std::vector<const RgbImage*> images;
  for (size_t i : frames) images.push_back(&sources[i].rgb);
  return images;
}

uint64_t GroupError(const std::vector<SourceFrame>& sources, const Group& group) {
  uint64_t total = 0;
  for (size_t i : group.frames) total += ErrorUnder(sources[i].rgb, group.palette);
  return total;
}

// Runs of consecutive frames, each frame staying with the palette of its run's
// first frame unless its own palette is measurably better for it (the runs'
// palettes are then made over all their frames).
std::vector<Group> Runs(const std::vector<SourceFrame>& sources, const std::vector<size_t>& many,
                        bool six_bit) {
  std::vector<Group> runs;
  for (size_t i : many) {
    const RgbImage& image = sources[i].rgb;
    const pictures::Palette own = Reduce({&image}, six_bit);
    if (!runs.empty() && runs.back().frames.back() + 1 == i &&
        !MeasurablyLower(ErrorUnder(image, own), ErrorUnder(image, runs.back().palette),
                         image.pixels.size())) {
      runs.back().frames.push_back(i);
      continue;
    }
    runs.push_back({{i}, false, own});
  }
  return runs;
}

std::vector<Group> ReducedGroups(const std::vector<SourceFrame>& sources,
                                 const std::vector<size_t>& many, const ColourOptions& o) {
  if (many.empty()) return {};
  Group single{many, false, Reduce(Images(sources, many), o.six_bit)};
  if (o.palette == PaletteMode::kSingle) return {single};
  std::vector<Group> runs = Runs(sources, many, o.six_bit);
  if (runs.size() == 1) return {single};
  if (o.palette == PaletteMode::kPerFrame) {
    for (Group& run : runs) run.palette = Reduce(Images(sources, run.frames), o.six_bit);
    return runs;
  }
  // Neighbouring runs are one scene unless a palette each is measurably better
  // for the two than one for both, so that a cut comes where the picture does
  // change; each scene's palette then comes from all its frames, and the
  // scenes are kept only when together they beat one palette for the whole.
  const size_t frame_pixels = sources[many.front()].rgb.pixels.size();
  auto reduced = [&](const std::vector<size_t>& frames, uint64_t& error) {
    Group g{frames, false, Reduce(Images(sources, frames), o.six_bit)};
    error = GroupError(sources, g);
    return g;
  };
  std::vector<Group> scenes;
  uint64_t last_error = 0;
  Group last = reduced(runs.front().frames, last_error);
  scenes.push_back({runs.front().frames, false, {}});
  for (size_t r = 1; r < runs.size(); ++r) {
    uint64_t error = 0;
    Group run = reduced(runs[r].frames, error);
    bool joins = false;
    if (last.frames.back() + 1 == run.frames.front()) {
      std::vector<size_t> both = last.frames;
      both.insert(both.end(), run.frames.begin(), run.frames.end());
      uint64_t both_error = 0;
      reduced(both, both_error);
      joins = !MeasurablyLower(last_error + error, both_error, both.size() * frame_pixels);
    }
    if (joins) {
      scenes.back().frames.insert(scenes.back().frames.end(), run.frames.begin(), run.frames.end());
    } else {
      scenes.push_back({run.frames, false, {}});
    }
    last = std::move(run);
    last_error = error;
  }
  uint64_t scenes_error = 0;
  for (Group& scene : scenes) {
    uint64_t error = 0;
    scene = reduced(scene.frames, error);
    scenes_error += error;
  }
  if (scenes.size() > 1 &&
      MeasurablyLower(scenes_error, GroupError(sources, single), many.size() * frame_pixels)) {
    return scenes;
  }
  return {single};
}

// The palette reordered so that each entry takes the place of the nearest
// still free entry of `before`: where the palette changes, pixels whose colour
// hardly moves keep their index, and the delta of the picture stays small.
pictures::Palette AlignedTo(const pictures::Palette& palette, const Palette& before) {
  struct Pair {
    int distance;
    uint8_t entry, place;
  };
  std::vector<Pair> pairs;
  pairs.reserve(256 * 256);
  for (int e = 0; e < 256; ++e) {
    for (int p = 0; p < 256; ++p) {
      const int dr = palette[e].r - before[3 * p], dg = palette[e].g - before[3 * p + 1],
                db = palette[e].b - before[3 * p + 2];
      pairs.push_back(
          {dr * dr + dg * dg + db * db, static_cast<uint8_t>(e), static_cast<uint8_t>(p)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
  std::array<bool, 256> placed{}, taken{};
  pictures::Palette aligned{};
  for (const Pair& pair : pairs) {
    if (placed[pair.entry] || taken[pair.place]) continue;
    aligned[pair.place] = palette[pair.entry];
    placed[pair.entry] = taken[pair.place] = true;
  }
  return aligned;
}

Frame ToFrame(const pictures::IndexedImage& image) {
  Frame frame;
  frame.pixels = image.pixels;
  for (size_t e = 0; e < image.palette.size(); ++e) {
    frame.palette[3 * e] = image.palette[e].r;
    frame.palette[3 * e + 1] = image.palette[e].g;
    frame.palette[3 * e + 2] = image.palette[e].b;
  }
  return frame;
}

}  // namespace

ColourPlan ColourFrames(const std::vector<SourceFrame>& sources, const ColourOptions& options) {
  std::vector<Group> groups;
  std::vector<size_t> many;
  // The colours of the exact run being gathered, and where it stands in `groups`.
  std::vector<uint32_t> run_colours;
  size_t run_group = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].indexed) continue;
    std::vector<uint32_t> colours = DistinctColours(sources[i].rgb);
    if (colours.size() > 256) {
      many.push_back(i);
      continue;
    }
    if (i > 0 && !groups.empty() && groups[run_group].exact &&
        groups[run_group].frames.back() + 1 == i) {
      std::vector<uint32_t> both;
      std::set_union(run_colours.begin(), run_colours.end(), colours.begin(), colours.end(),
                     std::back_inserter(both));
      if (both.size() <= 256) {
        groups[run_group].frames.push_back(i);
        run_colours = std::move(both);
        continue;
      }
    }
    groups.push_back({{i}, true, {}});
    run_group = groups.size() - 1;
    run_colours = std::move(colours);
  }
  // At most 256 colours: the median cut gives exactly those.
  for (Group& g : groups) g.palette = pictures::MedianCutPalette(Images(sources, g.frames));

  ColourPlan plan;
  plan.frames.resize(sources.size());
  std::vector<Group> reduced = ReducedGroups(sources, many, options);
  plan.reduced_palettes = static_cast<int>(reduced.size());
  groups.insert(groups.end(), reduced.begin(), reduced.end());
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].indexed) plan.frames[i] = sources[i].kept;
  }
  // In frame order, so that the frame before a group's first has its palette.
  std::sort(groups.begin(), groups.end(),
            [](const Group& a, const Group& b) { return a.frames.front() < b.frames.front(); });
  for (Group& g : groups) {
    if (g.frames.front() > 0)
      g.palette = AlignedTo(g.palette, plan.frames[g.frames.front() - 1].palette);
    for (size_t i : g.frames) {
      plan.frames[i] =
          ToFrame(pictures::MapToPalette(sources[i].rgb, g.palette, options.dither && !g.exact));
    }
  }
  return plan;
}

}  // namespace flic
