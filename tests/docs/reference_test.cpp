// The reference cannot fall behind the code: every public name of the
// toolkit's headers has its "### `Name`" entry in docs/toolkit.md (and every
// entry names something a header declares), and every UNCHAINED_* setting
// the PC, the tools and the ./unchained script read is in docs/platform.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace docs_test {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = UNCHAINED_SOURCE_DIR;

// The text with comments, string literals and preprocessor lines blanked out,
// so that nothing in them is taken for a declaration.
std::string StripNoise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (line_start && c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
      line_start = true;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i += 2;
      while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) ++i;
      ++i;
      out += ' ';
      continue;
    }
    if (c == '"' || c == '\'') {
      ++i;
      while (i < text.size() && text[i] != c) {
        if (text[i] == '\\') ++i;
        ++i;
      }
      out += ' ';
      continue;
    }
    out += c;
    if (c == '\n') {
      line_start = true;
    } else if (c != ' ' && c != '\t') {
      line_start = false;
    }
  }
  return out;
}

// Removes every bracketed part opened by `open` (nested), e.g. template arguments.
std::string WithoutBrackets(const std::string& s, char open, char close) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == open) {
      ++depth;
    } else if (c == close && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

std::string LastIdentifier(const std::string& s) {
  static const std::regex kIdentifier(R"([A-Za-z_]\w*)");
  std::string last;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kIdentifier);
       it != std::sregex_iterator(); ++it) {
    last = it->str();
  }
  return last;
}

// Splits at the commas that are outside every bracket.
std::vector<std::string> TopLevelParts(const std::string& s) {
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : s) {
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
    if (c == ',' && depth == 0) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The names one statement at file scope declares (text up to its ';', with
// any brace-enclosed initialisers already removed).
void NamesOfStatement(std::string statement, std::set<std::string>& names) {
  static const std::regex kSkip(
      R"(^\s*(static_assert|template\s*<[^;]*>\s*(class|struct)\s+\w+\s*$))");
  static const std::regex kUsing(R"(^\s*using\s+(\w+)\s*=)");
  static const std::regex kTypedef(R"(^\s*typedef\b)");
  static const std::regex kTag(R"(^\s*(struct|class|union|enum(\s+class)?)\s+(\w+)\s*$)");
  static const std::regex kFunctionName(R"((~?\w+)\s*\($)");
  static const std::regex kAttributes(R"(\[\[[^\]]*\]\])");
  statement = std::regex_replace(statement, kAttributes, " ");
  std::smatch m;
  if (std::regex_search(statement, m, kSkip)) return;
  if (std::regex_search(statement, m, kUsing)) {
    names.insert(m[1]);
    return;
  }
  if (std::regex_search(statement, m, kTag)) {  // a forward declaration
    names.insert(m[3]);
    return;
  }
  const std::string plain = WithoutBrackets(statement, '<', '>');
  if (std::regex_search(plain, kTypedef)) {
    names.insert(LastIdentifier(WithoutBrackets(plain, '(', ')')));
    return;
  }
  const size_t paren = plain.find('(');
  const size_t equals = plain.find('=');
  if (paren != std::string::npos && (equals == std::string::npos || paren < equals)) {
    // A function: the name right before the parameter list ("(*" would be a
    // function pointer variable, named after the star).
    const std::string head = plain.substr(0, paren + 1);
    if (plain.compare(paren, 2, "(*") == 0) {
      const size_t close = plain.find(')', paren);
      names.insert(LastIdentifier(plain.substr(paren, close - paren)));
    } else if (std::regex_search(head, m, kFunctionName) && m[1] != "operator") {
      names.insert(m[1]);
    }
    return;
  }
  // Variables and constants: one declarator per top-level comma, each without
  // its initialiser and array bounds; the name is its last identifier.
  for (std::string part : TopLevelParts(plain)) {
    const size_t eq = part.find('=');
    if (eq != std::string::npos) part = part.substr(0, eq);
    part = WithoutBrackets(part, '[', ']');
    const std::string name = LastIdentifier(part);
    if (!name.empty()) names.insert(name);
  }
}

// Where the brace that opens at `open` closes.
size_t MatchingBrace(const std::string& s, size_t open) {
  int depth = 0;
  for (size_t i = open; i < s.size(); ++i) {
    if (s[i] == '{') ++depth;
    if (s[i] == '}' && --depth == 0) return i;
  }
  return s.size();
}

void EnumValues(const std::string& body, std::set<std::string>& names) {
  for (std::string part : TopLevelParts(body)) {
    const size_t eq = part.find('=');
    if (eq != std::string::npos) part = part.substr(0, eq);
    const std::string name = LastIdentifier(part);
    if (!name.empty()) names.insert(name);
  }
}

// The public names a header declares at file scope: functions, variables,
// constants, types and enum values. Whatever a namespace holds is left out
// (the toolkit's own names are global; a namespace marks internals), and so is
// everything inside a struct body or a function body.
std::set<std::string> PublicNames(std::string_view header) {
  static const std::regex kNamespace(R"(^\s*(inline\s+)?namespace\b)");
  static const std::regex kTagHead(R"(^\s*(template\s*<.*>\s*)?(struct|class|union)\s+(\w+)\b)");
  static const std::regex kEnumHead(R"(^\s*enum(\s+class|\s+struct)?\s+(\w+)\s*(:[^{]*)?$)");
  static const std::regex kExternC(R"(^\s*extern\s*$)");
  const std::string text = StripNoise(header);
  std::set<std::string> names;
  std::string statement;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ';') {
      NamesOfStatement(statement, names);
      statement.clear();
      continue;
    }
    if (c != '{') {
      statement += c;
      continue;
    }
    const size_t close = MatchingBrace(text, i);
    const std::string body = text.substr(i + 1, close > i ? close - i - 1 : 0);
    std::smatch m;
    if (std::regex_search(statement, kNamespace)) {
      statement.clear();  // a namespace has no ';' after it
    } else if (std::regex_search(statement, kExternC)) {
      for (const std::string& n : PublicNames(body)) names.insert(n);
      statement.clear();
    } else if (std::regex_search(statement, m, kEnumHead)) {
      names.insert(m[2]);
      EnumValues(body, names);
      statement.clear();  // the ';' after the body ends an empty statement
    } else if (std::regex_search(statement, m, kTagHead) &&
               statement.find('=') == std::string::npos) {
      names.insert(m[3]);
      // A variable declared with the type ("struct S {...} s;") keeps its name.
      statement.clear();
    } else if (statement.find('=') != std::string::npos) {
      statement += " 0 ";  // an initialiser: the statement goes on to its ';'
    } else if (statement.find('(') != std::string::npos) {
      NamesOfStatement(statement, names);  // an inline function's definition
      statement.clear();
    } else {
      statement += " 0 ";  // braced initialiser without '=': T x{...};
    }
    i = close;
  }
  return names;
}

// The names of the "### `Name`" headings of a Markdown text.
std::set<std::string> Headings(const std::string& markdown) {
  static const std::regex kHeading(R"(^### `([^`]+)`\s*$)");
  std::set<std::string> names;
  size_t pos = 0;
  while (pos < markdown.size()) {
    size_t end = markdown.find('\n', pos);
    if (end == std::string::npos) end = markdown.size();
    const std::string line = markdown.substr(pos, end - pos);
    std::smatch m;
    if (std::regex_match(line, m, kHeading)) names.insert(m[1]);
    pos = end + 1;
  }
  return names;
}

// The UNCHAINED_* names of a file, without the macros it defines itself
// (compiler helpers, not settings).
std::set<std::string> SettingNames(const std::string& text) {
  static const std::regex kName(R"(\bUNCHAINED_[A-Z0-9_]+\b)");
  static const std::regex kDefine(R"(#\s*define\s+(UNCHAINED_[A-Z0-9_]+))");
  std::set<std::string> defined;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kDefine);
       it != std::sregex_iterator(); ++it) {
    defined.insert((*it)[1]);
  }
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kName);
       it != std::sregex_iterator(); ++it) {
    if (!defined.count(it->str())) names.insert(it->str());
  }
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += "\n  " + n;
  return out;
}

TEST(ExtractorTest, FindsEveryKindOfFileScopeDeclaration) {
  const std::string header = R"h(// Unit sample: a header that uses every form.
#pragma once
#include <cstdint>
#define NOT_A_NAME(x) x

// void InCommentOnly(); is no declaration.
/* extern int AlsoInAComment; */
extern uint16_t Counter;
extern platform::Shared<uint16_t> PointerX, PointerY;  // two names, one line
extern VerticalTiming Timings[kEntries];
extern const uint8_t Table[2][6];
inline constexpr uint8_t kFlag = 1 << 2;
inline constexpr uint16_t kLimits[] = {1, 2, 3};
constexpr int kPlain{4};
using Palette = std::array<Color, 256>;
static_assert(sizeof(Palette) == 768);

struct Record {
  uint8_t Member = 0;
  void MemberFunction(int Parameter);
};
enum class Mode : uint8_t { kFirst, kSecond = 5 };
void Procedure(uint16_t X, const char* Name = "x(y)", Record& R);
uint8_t Function(platform::FarPtr Block);
[[nodiscard]] bool Predicate();
inline int Defined(int A) { int Local = A; return Local; }

namespace vga_port {
inline constexpr uint16_t kInternal = 0x3C4;
void InternalHelper();
}  // namespace vga_port
)h";
  const std::set<std::string> expected = {
      "Counter", "PointerX",  "PointerY", "Timings",   "Table",  "kFlag",
      "kLimits", "kPlain",    "Palette",  "Record",    "Mode",   "kFirst",
      "kSecond", "Procedure", "Function", "Predicate", "Defined"};
  EXPECT_EQ(PublicNames(header), expected);
}

TEST(ExtractorTest, ReadsHeadingsAndSettings) {
  const std::string markdown =
      "# Title\n### `SetMode`\ntext `NotAHeading`\n### `kGifOk`\n#### `Deeper`\n";
  EXPECT_EQ(Headings(markdown), (std::set<std::string>{"SetMode", "kGifOk"}));
  const std::string source =
      "#define UNCHAINED_HELPER(v) v\nconst char* a = \"UNCHAINED_SCRIPT\";\n"
      "UNCHAINED_HELPER(x); // UNCHAINED_TIME=\n";
  EXPECT_EQ(SettingNames(source), (std::set<std::string>{"UNCHAINED_SCRIPT", "UNCHAINED_TIME"}));
}

TEST(ReferenceTest, EveryToolkitNameHasAnEntry) {
  std::set<std::string> declared;
  std::vector<fs::path> headers;
  for (const auto& entry : fs::directory_iterator(kSource / "toolkit")) {
    if (entry.path().extension() == ".h") headers.push_back(entry.path());
  }
  std::sort(headers.begin(), headers.end());
  ASSERT_GE(headers.size(), 10u) << "the toolkit's headers are not at " << kSource / "toolkit";
  const std::string reference = support::ReadFile(kSource / "docs" / "toolkit.md");
  ASSERT_FALSE(reference.empty()) << "docs/toolkit.md cannot be read";
  const std::set<std::string> entries = Headings(reference);

  std::vector<std::string> missing;
  for (const fs::path& header : headers) {
    const std::set<std::string> names = PublicNames(support::ReadFile(header));
    for (const std::string& name : names) {
      declared.insert(name);
      if (!entries.count(name)) missing.push_back(name + " (" + header.filename().string() + ")");
    }
  }
  // Names of every kind, so that an extractor that finds nothing cannot pass.
  for (const char* known : {"ScreenState", "ScreenStateRecord", "SetMode", "PointerY", "kGifOk",
                            "RgbPalette", "VerticalTimings", "FliFile"}) {
    EXPECT_TRUE(declared.count(known)) << known << " was not found in the headers";
  }
  EXPECT_FALSE(declared.count("kSequencer")) << "vga_port's internals were taken for public names";
  EXPECT_TRUE(missing.empty()) << "docs/toolkit.md has no \"### `Name`\" entry for:"
                               << Joined(missing);

  std::vector<std::string> stale;
  for (const std::string& name : entries) {
    if (!declared.count(name)) stale.push_back(name);
  }
  EXPECT_TRUE(stale.empty()) << "docs/toolkit.md has entries that no toolkit header declares:"
                             << Joined(stale);
}

TEST(ReferenceTest, EverySettingIsDescribed) {
  std::vector<fs::path> files = {kSource / "unchained"};
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "platform")) {
    if (entry.is_regular_file() && entry.path().extension() == ".cpp") {
      files.push_back(entry.path());
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "tools")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const std::string platform_doc = support::ReadFile(kSource / "docs" / "platform.md");
  ASSERT_FALSE(platform_doc.empty()) << "docs/platform.md cannot be read";

  std::set<std::string> seen;
  std::vector<std::string> missing;
  for (const fs::path& file : files) {
    for (const std::string& name : SettingNames(support::ReadFile(file))) {
      if (!seen.insert(name).second) continue;
      const std::regex whole("\\b" + name + "\\b");
      if (!std::regex_search(platform_doc, whole)) {
        missing.push_back(name + " (" + fs::relative(file, kSource).string() + ")");
      }
    }
  }
  EXPECT_GE(seen.size(), 5u) << "too few UNCHAINED_* names found: is the source tree there?";
  EXPECT_TRUE(missing.empty()) << "docs/platform.md does not mention:" << Joined(missing);
}

}  // namespace
}  // namespace docs_test
