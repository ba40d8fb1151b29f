#include "tools/pictures/gif_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pictures {
namespace {

std::string Describe(const std::string& path, int error) {
  const char* text = GifErrorString(error);
  return path + ": " + (text != nullptr ? text : "giflib error " + std::to_string(error));
}

}  // namespace

std::string WriteGif(const std::string& path, const IndexedImage& image) {
  // Opened here rather than by giflib, which would make the file readable by its owner only.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return path + ": " + std::strerror(errno);
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (gif == nullptr) {
    close(fd);
    return Describe(path, error);
  }
  EGifSetGifVersion(gif, false);  // 87a: no extensions are written
  std::vector<GifColorType> colours(image.palette.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = GifColorType{image.palette[i].r, image.palette[i].g, image.palette[i].b};
  }
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  std::string message;
  auto fail = [&]() {
    if (message.empty()) message = Describe(path, gif->Error);
  };
  if (map == nullptr) {
    message = path + ": cannot make the colour table";
  } else if (EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_ERROR ||
             EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_ERROR) {
    fail();
  } else {
    std::vector<GifPixelType> row(image.width);
    for (int y = 0; y < image.height && message.empty(); ++y) {
      for (int x = 0; x < image.width; ++x) row[x] = image.At(x, y);
      if (EGifPutLine(gif, row.data(), image.width) == GIF_ERROR) fail();
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR && message.empty()) {
    message = Describe(path, error);
  }
  return message;
}

}  // namespace pictures
