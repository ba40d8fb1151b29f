// The wall-clock date and time the emulated PC boots with. Headless runs start
// at a fixed moment so that seeded programs repeat exactly; UNCHAINED_TIME sets
// another ("YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"); a window takes the host clock.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/costs.h"

namespace platform {

struct TimeOfDay {
  int year = 1993, month = 6, day = 15;
  int hour = 12, minute = 0, second = 0, hundredths = 0;
};

// The boot time for a front end; throws std::invalid_argument when
// UNCHAINED_TIME is set to something that is not a valid date and time.
TimeOfDay TimeOfDayFromEnvironment(bool headless);

// "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS" (the date then taken from `date_from`).
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text, const TimeOfDay& date_from);

// `boot` plus `elapsed`, carried into the following days as a calendar does.
TimeOfDay AdvanceTimeOfDay(const TimeOfDay& boot, Nanoseconds elapsed);

// 0 Sunday .. 6 Saturday.
int DayOfWeek(const TimeOfDay& t);

// Hundredths of a second since midnight.
long long HundredthsSinceMidnight(const TimeOfDay& t);

}  // namespace platform
