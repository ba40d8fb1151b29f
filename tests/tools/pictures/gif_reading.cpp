/*
 * Reads a GIF in three independent ways, so that the picture tests can hold one against another.
 * giflib decodes the file into an indexed image with its palette, a walk over the raw bytes
 * applies the loader's own narrower rules, and a Python child process reports what Pillow sees.
 * The three share no state and can be called in any order. The Pillow reader gives no value when
 * Python or Pillow is absent, so tests ask for Pillow first and skip without it.
 */
#include "gif_reading.h"

#include <gif_lib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace pictures {

// Gives the first image with the global palette, or nullopt with the reason in *error, which must
// not be null. On success *error is left untouched.
std::optional<DecodedGif> DecodeWithGiflib(const std::string& path, std::string* error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    *error = "open: " + std::to_string(code);
    return std::nullopt;
  }
  std::optional<DecodedGif> result;
  if (DGifSlurp(gif) != GIF_OK) {
    *error = "slurp: " + std::to_string(gif->Error);
  } else if (gif->ImageCount < 1) {
    *error = "no image";
  } else {
    DecodedGif decoded;
    decoded.screen_width = gif->SWidth;
    decoded.screen_height = gif->SHeight;
    decoded.image_count = gif->ImageCount;
    const SavedImage& first = gif->SavedImages[0];
    decoded.local_table = first.ImageDesc.ColorMap != nullptr;
    decoded.interlaced = first.ImageDesc.Interlace;
    // The image gets its size before the copy below, which takes its length from the pixel buffer.
    decoded.image = IndexedImage(first.ImageDesc.Width, first.ImageDesc.Height);
    std::copy(first.RasterBits, first.RasterBits + decoded.image.pixels.size(),
              decoded.image.pixels.begin());
    if (gif->SColorMap != nullptr) {
      decoded.global_colours = gif->SColorMap->ColorCount;
      // The bound of 256 keeps writes inside the palette; a smaller table leaves the remaining
      // entries as they were constructed.
      for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        decoded.image.palette[i] = Rgb{c.Red, c.Green, c.Blue};
      }
    }
    result = decoded;
  }
  // Each path after a successful open comes through here. The pixels and colours have been copied
  // by now, so the result doesn't depend on giflib's memory.
  DGifCloseFile(gif, &code);
  return result;
}

// Returns an empty string for a file the loader takes, otherwise the first reason against it.
std::string LoaderRefusal(const std::vector<uint8_t>& file, int line_width) {
  // Reading past the end gives -1, which no valid field equals, so a cut file ends in a refusal
  // without separate length checks.
  auto byte = [&](size_t at) -> int { return at < file.size() ? file[at] : -1; };
  // Low byte first: 0x40, 0x01 is 320.
  auto word = [&](size_t at) { return byte(at) | (byte(at + 1) << 8); };
  // Six bytes of signature and version, then seven of screen descriptor.
  if (file.size() < 13) return "shorter than a header";
  std::string signature(file.begin(), file.begin() + 3),
      version(file.begin() + 3, file.begin() + 6);
  if (signature != "GIF") return "signature " + signature;
  if (version != "87a" && version != "89a") return "version " + version;
  int screen_flags = byte(10);
  size_t pos = 13;
  // The low three bits hold the table size less one, in bits: 7 gives 3 << 8 = 768 bytes, or 256
  // colours.
  if (screen_flags & 0x80) pos += 3u << ((screen_flags & 7) + 1);
  // Blocks up to the first image descriptor: only the four GIF89a extensions are passed over.
  for (;;) {
    int introducer = byte(pos);
    if (introducer < 0) return "no image descriptor";
    if (introducer == 0x3B) return "trailer before the image";
    if (introducer == 0x2C) break;
    if (introducer != 0x21) {
      // An unknown byte between blocks is stepped over, not refused.
      ++pos;
      continue;
    }
    int label = byte(pos + 1);
    size_t next;
    // Each case sets next to the first sub-block after the extension's fixed part. For 0xF9 that
    // is introducer, label, size byte and 4 data bytes, 7 in all; a comment (0xFE) has no fixed
    // part.
    switch (label) {
      case 0xF9:
        next = pos + 7;
        break;
      case 0xFE:
        next = pos + 2;
        break;
      case 0x01:
        next = pos + 15;
        break;
      case 0xFF:
        next = pos + 14;
        break;
      default:
        return "extension label " + std::to_string(label);
    }
    // Each sub-block is a size byte and that many data bytes. The walk stops at the zero
    // terminator or, with -1, at the end of the file; the next line tells them apart.
    for (int size; (size = byte(next)) > 0;) next += size + 1;
    if (byte(next) < 0) return "extension runs past the end";
    pos = next + 1;
  }
  int width = word(pos + 5), height = word(pos + 7), image_flags = byte(pos + 9);
  if (width != line_width) return "width " + std::to_string(width);
  if (height < 1) return "height 0";
  size_t data = pos + 10;
  int colours;
  // A local table takes precedence over the global one and pushes the image data back by its own
  // length.
  if (image_flags & 0x80) {
    colours = 2 << (image_flags & 7);
    data += 3 * colours;
  } else if (screen_flags & 0x80) {
    colours = 2 << (screen_flags & 7);
  } else {
    return "no colour table";
  }
  if (colours != 256) return std::to_string(colours) + " colours";
  if (byte(data) != 8) return "LZW minimum code size " + std::to_string(byte(data));
  return {};
}

std::optional<PillowView> ReadWithPillow(const std::string& path) {
  if (!std::filesystem::exists("/usr/bin/python3")) return std::nullopt;
  std::string command =
      "/usr/bin/python3 -c \"import sys\ntry:\n from PIL import Image\nexcept ImportError:\n"
      " sys.exit(3)\nim = Image.open(sys.argv[1])\nim.load()\npal = im.getpalette() or []\n"
      "print(im.width, im.height, im.mode, len(pal) // 3, im.info.get('version', b'').decode(),"
      " sum(im.getdata()))\nprint(' '.join(map(str, pal[:768])))\" '" +
      path + "' 2>/dev/null";
  // The deleter closes the pipe if reading throws. Further down, release() hands it over, so that
  // pclose runs once and its status can be checked.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  std::string text;
  std::array<char, 4096> chunk;
  size_t got;
  while ((got = fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
    text.append(chunk.data(), got);
  int status = pclose(pipe.release());
  if (status != 0) return std::nullopt;  // no Pillow, or it could not read the file
  std::istringstream in(text);
  PillowView view;
  in >> view.width >> view.height >> view.mode >> view.palette_entries >> view.version >>
      view.index_sum;
  // Reading into an int parses decimal numbers; a uint8_t would take single characters.
  for (int v; in >> v;) view.palette_bytes.push_back(v);
  return view;
}

}  // namespace pictures

namespace pictures {

// The path is tested first, so no shell is started where Python is absent.
bool PillowAvailable() {
  return std::filesystem::exists("/usr/bin/python3") &&
         std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
}

}  // namespace pictures
