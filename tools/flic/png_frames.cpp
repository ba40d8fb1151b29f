#include "tools/flic/png_frames.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace flic {
namespace {

// What the low-level reader holds, released however the read ends.
struct PaletteReader {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~PaletteReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

void PngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The simplified API may rebuild a colour map; this reads the file's own one.
// Every object it changes lives in the caller, so that nothing local is lost
// to the long jump of an error.
bool ReadPaletteRows(PaletteReader& r, Frame& frame, std::string& message) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_read_info(r.png, r.info);
  if (png_get_bit_depth(r.png, r.info) < 8) png_set_packing(r.png);
  png_colorp entries = nullptr;
  int count = 0;
  png_get_PLTE(r.png, r.info, &entries, &count);
  frame.palette.fill(0);
  for (int i = 0; i < count && i < 256; ++i) {
    frame.palette[3 * i] = entries[i].red;
    frame.palette[3 * i + 1] = entries[i].green;
    frame.palette[3 * i + 2] = entries[i].blue;
  }
  const size_t w = png_get_image_width(r.png, r.info);
  const size_t h = png_get_image_height(r.png, r.info);
  frame.pixels.assign(w * h, 0);
  r.rows.resize(h);
  for (size_t y = 0; y < h; ++y) r.rows[y] = frame.pixels.data() + y * w;
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  message.clear();
  return true;
}

bool ReadPalettePng(const std::string& path, Frame& frame, std::string& error) {
  PaletteReader r;
  std::string message = "cannot be read";
  r.file = std::fopen(path.c_str(), "rb");
  if (r.file) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  }
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.info || !ReadPaletteRows(r, frame, message)) {
    error = path + ": " + message;
    return false;
  }
  return true;
}

}  // namespace

bool ReadPngFrame(const std::string& path, SourceFrame& frame, uint16_t& width, uint16_t& height,
                  std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return false;
  }
  if (image.width > 0xFFFF || image.height > 0xFFFF) {
    png_image_free(&image);
    error = path + ": too large";
    return false;
  }
  width = static_cast<uint16_t>(image.width);
  height = static_cast<uint16_t>(image.height);
  frame.rgb = pictures::RgbImage(width, height);
  frame.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  if (frame.indexed) {
    png_image_free(&image);
    if (!ReadPalettePng(path, frame.kept, error)) return false;
    for (size_t i = 0; i < frame.rgb.pixels.size(); ++i) {
      const uint8_t* entry = &frame.kept.palette[3 * size_t{frame.kept.pixels[i]}];
      frame.rgb.pixels[i] = pictures::Rgb{entry[0], entry[1], entry[2]};
    }
    return true;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    return false;
  }
  for (size_t i = 0; i < frame.rgb.pixels.size(); ++i) {
    frame.rgb.pixels[i] = pictures::Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  }
  return true;
}

}  // namespace flic
