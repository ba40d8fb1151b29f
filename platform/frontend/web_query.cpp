/*
 * Splits a query string at each '&' and each pair at its first '=', and only then decodes the two
 * halves, so an encoded %26 or %3D stays inside its name or value. Known names become environment
 * entries, while unpaced sets a flag. The first bad pair ends the parse with nullopt, dropping the
 * entries gathered before it.
 */
#include "platform/frontend/web_query.h"

#include <array>

namespace platform::frontend {
namespace {

struct Parameter {
  std::string_view name;
  std::string_view variable;
};

// The unknown-parameter message lists these names by hand, so change both together.
constexpr std::array<Parameter, 5> kParameters{{
    {"adapter", "UNCHAINED_ADAPTER"},
    {"time", "UNCHAINED_TIME"},
    {"mouse", "UNCHAINED_MOUSE"},
    {"script", "UNCHAINED_SCRIPT"},
    {"heap", "UNCHAINED_HEAP_KB"},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // For "%4", i + 2 equals the size 2, so it is refused before text[i + 2] is read.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<PageParameters> PageParametersFromQuery(std::string_view query, std::string* error) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  PageParameters page;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Without the npos case, npos + 1 would wrap to 0 and the last pair would be parsed forever.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    const auto name = UrlDecode(pair.substr(0, eq));
    const auto value = UrlDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (!name || !value) {
      *error = "bad URL encoding in " + std::string(pair);
      return std::nullopt;
    }
    if (*name == "unpaced") {
      if (*value != "1" && *value != "0") {
        *error = "unpaced=" + *value + ": not 1 or 0";
        return std::nullopt;
      }
      page.unpaced = *value == "1";
      continue;
    }
    bool known = false;
    for (const Parameter& p : kParameters) {
      if (p.name != *name) continue;
      known = true;
      // A repeated name adds a second entry, in URL order; a repeated unpaced keeps the last
      // value.
      page.environment.emplace_back(std::string(p.variable), *value);
    }
    if (!known) {
      *error = "unknown parameter " + *name +
               " (adapter, time, mouse, script, heap and unpaced are known)";
      return std::nullopt;
    }
  }
  return page;
}

}  // namespace platform::frontend
