// An animated GIF read back with giflib, the independent decoder of the
// recording tests: the canvas after each image, with the image's delay. The
// test target links giflib itself (tests/CMakeLists.txt).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace support {

struct GifPicture {
  int start_cs = 0;  // the sum of the delays before it
  int delay_cs = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, the whole logical screen
};

struct DecodedGif {
  int width = 0, height = 0;
  std::vector<GifPicture> pictures;  // empty when the file does not decode
};

// Every image is drawn over the one before (the disposal the recordings use).
inline DecodedGif ReadGif(const std::filesystem::path& path) {
  DecodedGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<uint32_t> canvas(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  int at = 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        canvas[static_cast<size_t>((d.Top + y) * out.width + d.Left + x)] =
            uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    out.pictures.push_back({at, gcb.DelayTime, canvas});
    at += gcb.DelayTime;
  }
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace support
