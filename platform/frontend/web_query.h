// A web page's URL parameters as the settings a native run takes from its
// environment:
//
//   adapter=NAME   UNCHAINED_ADAPTER
//   time=WHEN      UNCHAINED_TIME ("YYYY-MM-DD HH:MM:SS" or "HH:MM:SS")
//   mouse=none     UNCHAINED_MOUSE
//   script=FILE    UNCHAINED_SCRIPT, a headless script from the data package
//   heap=KB        UNCHAINED_HEAP_KB
//   unpaced=1      the page's own: virtual time runs flat out, not at wall speed
//
// Values are URL-encoded (%XX, and + for a space). Whether a value is good is
// for the settings to say, as for the variables; a parameter of another name is
// an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::frontend {

struct PageParameters {
  std::vector<std::pair<std::string, std::string>> environment;  // UNCHAINED_* name, value
  bool unpaced = false;
};

// From the query part of a URL, with or without its leading '?'; nullopt with
// a message naming the parameter on error.
std::optional<PageParameters> PageParametersFromQuery(std::string_view query, std::string* error);

// "%41+b" -> "A b"; nullopt when a % is not followed by two hex digits.
std::optional<std::string> UrlDecode(std::string_view text);

}  // namespace platform::frontend
