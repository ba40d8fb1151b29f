// `picturetool check`: whether the toolkit's own loader takes a GIF file, and
// into which modes, found by running LoadGif on an emulated PC.
#pragma once

#include <string>

namespace pictures {

struct CheckResult {
  bool loads = false;
  std::string line;  // "FILE: loads into ..." or "FILE: <reason>"
};

CheckResult CheckPicture(const std::string& path);

}  // namespace pictures
