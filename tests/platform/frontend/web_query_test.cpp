// A page's URL parameters give the settings the same UNCHAINED_* variables give
// a native run.
#include "platform/frontend/web_query.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/frontend/settings.h"

namespace platform::frontend {
namespace {

// The settings the parameters give, read as a native run reads its environment.
std::optional<Settings> SettingsOf(const PageParameters& page, std::string* error) {
  std::map<std::string, std::string> environment(page.environment.begin(), page.environment.end());
  return SettingsFromLookup(
      [&environment](const char* name) -> std::optional<std::string> {
        auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
      },
      error);
}

TEST(WebQueryTest, ParametersBecomeTheSettingsOfTheirVariables) {
  std::string error;
  const auto page = PageParametersFromQuery(
      "?adapter=vga&time=1994-02-03+04%3A05%3A06&mouse=none&script=tour%2Fdrawdemo.script"
      "&heap=256&unpaced=1",
      &error);
  ASSERT_TRUE(page) << error;
  EXPECT_TRUE(page->unpaced);
  const auto settings = SettingsOf(*page, &error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->adapter, "vga");
  EXPECT_EQ(settings->time, "1994-02-03 04:05:06");
  EXPECT_FALSE(settings->mouse);
  EXPECT_EQ(settings->script_path, "tour/drawdemo.script");
  EXPECT_EQ(settings->heap_kb, 256u);
}

TEST(WebQueryTest, NoParametersAreTheDefaults) {
  for (const char* query : {"", "?", "?&&", "unpaced=0"}) {
    std::string error;
    const auto page = PageParametersFromQuery(query, &error);
    ASSERT_TRUE(page) << query << ": " << error;
    EXPECT_TRUE(page->environment.empty()) << query;
    EXPECT_FALSE(page->unpaced) << query;
    const auto settings = SettingsOf(*page, &error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->adapter, Settings{}.adapter);
    EXPECT_TRUE(settings->mouse);
    EXPECT_TRUE(settings->script_path.empty());
  }
}

TEST(WebQueryTest, BadParametersAreRefusedByName) {
  struct Case {
    const char* query;
    const char* named;  // in the message
  };
  for (const Case& c : {Case{"?adaptor=vga", "adaptor"}, Case{"?unpaced=yes", "unpaced"},
                        Case{"?time=12%3", "time"}, Case{"?script=%zz", "script"}}) {
    std::string error;
    EXPECT_FALSE(PageParametersFromQuery(c.query, &error)) << c.query;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.query << ": " << error;
  }
  // A value the settings refuse is refused as the variable would be.
  std::string error;
  const auto page = PageParametersFromQuery("adapter=cga", &error);
  ASSERT_TRUE(page) << error;
  EXPECT_FALSE(SettingsOf(*page, &error));
  EXPECT_NE(error.find("UNCHAINED_ADAPTER"), std::string::npos) << error;
}

TEST(WebQueryTest, UrlDecodingTakesEscapesAndPlus) {
  EXPECT_EQ(UrlDecode("a+b%20c%2B%41%7e"), "a b c+A~");
  EXPECT_EQ(UrlDecode(""), "");
  for (const char* bad : {"%", "%4", "%G0", "a%2"}) EXPECT_FALSE(UrlDecode(bad)) << bad;
}

}  // namespace
}  // namespace platform::frontend
