#include "platform/time_of_day.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>

namespace platform {
namespace {

struct EnvGuard {
  explicit EnvGuard(const char* value) {
    if (value) {
      setenv("UNCHAINED_TIME", value, 1);
    } else {
      unsetenv("UNCHAINED_TIME");
    }
  }
  ~EnvGuard() { unsetenv("UNCHAINED_TIME"); }
};

bool Same(const TimeOfDay& a, const TimeOfDay& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.hundredths == b.hundredths;
}

TEST(TimeOfDay, HeadlessBootsAtAFixedMomentUnlessTold) {
  struct Case {
    const char* setting;
    TimeOfDay expected;
  };
  const Case cases[] = {
      {nullptr, {1993, 6, 15, 12, 0, 0, 0}},
      {"2001-02-03 04:05:06", {2001, 2, 3, 4, 5, 6, 0}},
      {"23:59:58", {1993, 6, 15, 23, 59, 58, 0}},  // the fixed date, another time
  };
  for (const Case& c : cases) {
    EnvGuard env(c.setting);
    EXPECT_TRUE(Same(TimeOfDayFromEnvironment(true), c.expected))
        << (c.setting ? c.setting : "(unset)");
  }
}

TEST(TimeOfDay, MalformedSettingsAreRefused) {
  for (const char* bad : {"1993-06-15", "12:00", "1993-02-30 12:00:00", "1979-12-31 00:00:00",
                          "24:00:00", "12:60:00", "1993-06-15T12:00:00", "ab:cd:ef"}) {
    EnvGuard env(bad);
    EXPECT_THROW(TimeOfDayFromEnvironment(true), std::invalid_argument) << bad;
  }
}

TEST(TimeOfDay, AdvancesAcrossDaysMonthsAndYears) {
  struct Case {
    TimeOfDay boot;
    Nanoseconds elapsed;
    TimeOfDay expected;
    int weekday;  // 0 Sunday
  };
  const Case cases[] = {
      {{1993, 6, 15, 12, 0, 0, 0}, 0, {1993, 6, 15, 12, 0, 0, 0}, 2},  // a Tuesday
      {{1993, 6, 15, 12, 0, 0, 0}, 90'509'000'000, {1993, 6, 15, 12, 1, 30, 50}, 2},
      {{1993, 12, 31, 23, 59, 59, 0}, 2 * kNsPerSecond, {1994, 1, 1, 0, 0, 1, 0}, 6},
      {{1996, 2, 28, 23, 0, 0, 0}, 3600 * kNsPerSecond, {1996, 2, 29, 0, 0, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    const TimeOfDay t = AdvanceTimeOfDay(c.boot, c.elapsed);
    EXPECT_TRUE(Same(t, c.expected)) << t.year << "-" << t.month << "-" << t.day << " " << t.hour
                                     << ":" << t.minute << ":" << t.second << "." << t.hundredths;
    EXPECT_EQ(DayOfWeek(t), c.weekday) << t.year << "-" << t.month << "-" << t.day;
  }
}

}  // namespace
}  // namespace platform
