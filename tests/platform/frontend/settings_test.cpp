#include "platform/frontend/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace platform::frontend {
namespace {

// Every variable the settings read, cleared for each test and put back after.
constexpr const char* kVariables[] = {
    "UNCHAINED_FRONTEND",      "UNCHAINED_ADAPTER",
    "UNCHAINED_MOUSE",         "UNCHAINED_SCRIPT",
    "UNCHAINED_CAPTURE_DIR",   "UNCHAINED_TIME",
    "UNCHAINED_HEAP_KB",       "UNCHAINED_MICKEYS_PER_PIXEL",
    "UNCHAINED_IDLE_LIMIT_MS", "DISPLAY",
    "WAYLAND_DISPLAY",
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : kVariables) {
      unsetenv(name);
      if (auto it = saved_.find(name); it != saved_.end()) setenv(name, it->second.c_str(), 1);
    }
  }

  std::map<std::string, std::string> saved_;
};

TEST_F(SettingsTest, DefaultsWithNothingSet) {
  std::string error;
  const std::optional<Settings> s = SettingsFromEnvironment(&error);
  ASSERT_TRUE(s.has_value()) << error;
  EXPECT_EQ(s->frontend, "headless");
  EXPECT_EQ(s->adapter, "svga");
  EXPECT_TRUE(s->mouse);
  EXPECT_EQ(s->script_path, "");
  EXPECT_EQ(s->capture_dir, std::filesystem::path("."));
  EXPECT_EQ(s->time, "");
  EXPECT_EQ(s->heap_kb, 0u);
  EXPECT_EQ(s->mickeys_per_pixel, 1.0);
  EXPECT_EQ(s->idle_limit_ms, 60'000u);
}

TEST_F(SettingsTest, TheFrontEndDefaultsToAWindowWhenADisplayIsThere) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* expected;
  };
  const Case cases[] = {
      {":0", nullptr, "window"},
      {nullptr, "wayland-0", "window"},
      {"", nullptr, "headless"},  // set but empty: no display to open
      {nullptr, nullptr, "headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                 " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)"));
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (c.display) setenv("DISPLAY", c.display, 1);
    if (c.wayland) setenv("WAYLAND_DISPLAY", c.wayland, 1);
    std::string error;
    const std::optional<Settings> s = SettingsFromEnvironment(&error);
    ASSERT_TRUE(s.has_value()) << error;
    EXPECT_EQ(s->frontend, c.expected);
    EXPECT_EQ(s->display, std::string(c.expected) == "window");
  }
  // An explicit choice wins over the display.
  setenv("DISPLAY", ":0", 1);
  setenv("UNCHAINED_FRONTEND", "headless", 1);
  std::string error;
  EXPECT_EQ(SettingsFromEnvironment(&error)->frontend, "headless");
}

TEST_F(SettingsTest, EveryVariableIsRead) {
  setenv("UNCHAINED_FRONTEND", "window", 1);
  setenv("UNCHAINED_ADAPTER", "vga-code9", 1);
  setenv("UNCHAINED_MOUSE", "none", 1);
  setenv("UNCHAINED_SCRIPT", "/tmp/demo.script", 1);
  setenv("UNCHAINED_CAPTURE_DIR", "/tmp/shots", 1);
  setenv("UNCHAINED_TIME", "23:59:58", 1);
  setenv("UNCHAINED_HEAP_KB", "640", 1);
  setenv("UNCHAINED_MICKEYS_PER_PIXEL", "0.5", 1);
  setenv("UNCHAINED_IDLE_LIMIT_MS", "2500", 1);
  std::string error;
  const std::optional<Settings> s = SettingsFromEnvironment(&error);
  ASSERT_TRUE(s.has_value()) << error;
  EXPECT_EQ(s->frontend, "window");
  EXPECT_EQ(s->adapter, "vga-code9");
  EXPECT_FALSE(s->mouse);
  EXPECT_EQ(s->script_path, "/tmp/demo.script");
  EXPECT_EQ(s->capture_dir, std::filesystem::path("/tmp/shots"));
  EXPECT_EQ(s->time, "23:59:58");
  EXPECT_EQ(s->heap_kb, 640u);
  EXPECT_EQ(s->mickeys_per_pixel, 0.5);
  EXPECT_EQ(s->idle_limit_ms, 2500u);
}

TEST_F(SettingsTest, BadValuesAreErrorsThatNameTheVariable) {
  struct Case {
    const char* variable;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"UNCHAINED_FRONTEND", "sdl", "UNCHAINED_FRONTEND=sdl: not a front end (window, headless)"},
      {"UNCHAINED_FRONTEND", "Headless",
       "UNCHAINED_FRONTEND=Headless: not a front end (window, headless)"},
      {"UNCHAINED_MOUSE", "off", "UNCHAINED_MOUSE=off: not a mouse setting (none, present)"},
      {"UNCHAINED_TIME", "noon",
       "UNCHAINED_TIME=noon: not a date and time (YYYY-MM-DD HH:MM:SS or HH:MM:SS)"},
      {"UNCHAINED_TIME", "24:00:00",
       "UNCHAINED_TIME=24:00:00: not a date and time (YYYY-MM-DD HH:MM:SS or HH:MM:SS)"},
      {"UNCHAINED_HEAP_KB", "lots", "UNCHAINED_HEAP_KB=lots: not a heap size in KB from 1 to 640"},
      {"UNCHAINED_HEAP_KB", "641", "UNCHAINED_HEAP_KB=641: not a heap size in KB from 1 to 640"},
      {"UNCHAINED_HEAP_KB", "0", "UNCHAINED_HEAP_KB=0: not a heap size in KB from 1 to 640"},
      {"UNCHAINED_HEAP_KB", "-5", "UNCHAINED_HEAP_KB=-5: not a heap size in KB from 1 to 640"},
      {"UNCHAINED_HEAP_KB", "64k", "UNCHAINED_HEAP_KB=64k: not a heap size in KB from 1 to 640"},
      {"UNCHAINED_MICKEYS_PER_PIXEL", "0",
       "UNCHAINED_MICKEYS_PER_PIXEL=0: not a number greater than 0"},
      {"UNCHAINED_MICKEYS_PER_PIXEL", "-2",
       "UNCHAINED_MICKEYS_PER_PIXEL=-2: not a number greater than 0"},
      {"UNCHAINED_MICKEYS_PER_PIXEL", "inf",
       "UNCHAINED_MICKEYS_PER_PIXEL=inf: not a number greater than 0"},
      {"UNCHAINED_MICKEYS_PER_PIXEL", "1,5",
       "UNCHAINED_MICKEYS_PER_PIXEL=1,5: not a number greater than 0"},
      {"UNCHAINED_IDLE_LIMIT_MS", "0",
       "UNCHAINED_IDLE_LIMIT_MS=0: not a number of milliseconds greater than 0"},
      {"UNCHAINED_IDLE_LIMIT_MS", "1e3",
       "UNCHAINED_IDLE_LIMIT_MS=1e3: not a number of milliseconds greater than 0"},
      {"UNCHAINED_IDLE_LIMIT_MS", "99999999999999999999",
       "UNCHAINED_IDLE_LIMIT_MS=99999999999999999999: not a number of milliseconds greater "
       "than 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    setenv(c.variable, c.value, 1);
    std::string error;
    EXPECT_FALSE(SettingsFromEnvironment(&error).has_value());
    EXPECT_EQ(error, c.message);
    unsetenv(c.variable);
  }
}

TEST_F(SettingsTest, AnUnknownAdapterListsTheKnownOnes) {
  setenv("UNCHAINED_ADAPTER", "cga", 1);
  std::string error;
  EXPECT_FALSE(SettingsFromEnvironment(&error).has_value());
  EXPECT_EQ(error.rfind("UNCHAINED_ADAPTER=cga: unknown adapter (known: ", 0), 0u) << error;
  // The boards a user can ask for, each named in the message.
  for (const char* name : {"vga", "svga", "svga256", "ega", "vga-code9"}) {
    const std::string listed = std::string(" ") + name;
    EXPECT_TRUE(error.find(listed + ",") != std::string::npos ||
                error.find(listed + ")") != std::string::npos)
        << name << " missing from: " << error;
  }
}

TEST_F(SettingsTest, EmptyValuesCountAsUnset) {
  for (const char* name : kVariables) setenv(name, "", 1);
  std::string error;
  const std::optional<Settings> s = SettingsFromEnvironment(&error);
  ASSERT_TRUE(s.has_value()) << error;
  EXPECT_EQ(s->frontend, "headless");
  EXPECT_EQ(s->adapter, "svga");
  EXPECT_TRUE(s->mouse);
  EXPECT_EQ(s->idle_limit_ms, 60'000u);
}

TEST(EffectiveFrontEnd, AWindowWithoutADisplayFallsBackToHeadlessWithANote) {
  Settings s;
  std::string note;
  s.frontend = "window";
  EXPECT_EQ(EffectiveFrontEnd(s, &note), "headless");
  EXPECT_FALSE(note.empty());
  s.frontend = "headless";
  EXPECT_EQ(EffectiveFrontEnd(s, &note), "headless");
  EXPECT_TRUE(note.empty());
}

}  // namespace
}  // namespace platform::frontend
