#include "platform/time_of_day.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Reads exactly `width` digits at `pos`.
bool Digits(std::string_view text, size_t pos, size_t width, int& out) {
  if (pos + width > text.size()) return false;
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

bool ParseClock(std::string_view text, TimeOfDay& t) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  if (!Digits(text, 0, 2, t.hour) || !Digits(text, 3, 2, t.minute) ||
      !Digits(text, 6, 2, t.second)) {
    return false;
  }
  t.hundredths = 0;
  return t.hour < 24 && t.minute < 60 && t.second < 60;
}

sys_days DaysOf(const TimeOfDay& t) {
  return sys_days{std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
                  std::chrono::day{static_cast<unsigned>(t.day)}};
}

TimeOfDay HostTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TimeOfDay t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec < 60 ? local.tm_sec : 59;  // a leap second is not a DOS time
  t.hundredths = 0;
  return t;
}

}  // namespace

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text, const TimeOfDay& date_from) {
  TimeOfDay t = date_from;
  if (text.size() == 8) {
    if (!ParseClock(text, t)) return std::nullopt;
    return t;
  }
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ') {
    return std::nullopt;
  }
  if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day)) {
    return std::nullopt;
  }
  // DOS dates run from 1980 to 2099.
  if (t.year < 1980 || t.year > 2099) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{t.year} /
                                        std::chrono::month{static_cast<unsigned>(t.month)} /
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
  if (!ymd.ok()) return std::nullopt;
  if (!ParseClock(text.substr(11), t)) return std::nullopt;
  return t;
}

TimeOfDay TimeOfDayFromEnvironment(bool headless) {
  const TimeOfDay base = headless ? TimeOfDay{} : HostTime();
  const char* setting = std::getenv("UNCHAINED_TIME");
  if (!setting || !*setting) return base;
  const auto parsed = ParseTimeOfDay(setting, base);
  if (!parsed) {
    throw std::invalid_argument(std::string("UNCHAINED_TIME=\"") + setting +
                                "\" is not \"YYYY-MM-DD HH:MM:SS\" or \"HH:MM:SS\"");
  }
  return *parsed;
}

long long HundredthsSinceMidnight(const TimeOfDay& t) {
  return ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

TimeOfDay AdvanceTimeOfDay(const TimeOfDay& boot, Nanoseconds elapsed) {
  constexpr long long kPerDay = 24LL * 60 * 60 * 100;
  const long long total =
      HundredthsSinceMidnight(boot) + static_cast<long long>(elapsed / (kNsPerSecond / 100));
  const std::chrono::year_month_day ymd{DaysOf(boot) + days{total / kPerDay}};
  long long rest = total % kPerDay;
  TimeOfDay t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.hundredths = static_cast<int>(rest % 100);
  rest /= 100;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  return t;
}

int DayOfWeek(const TimeOfDay& t) {
  return static_cast<int>(std::chrono::weekday{DaysOf(t)}.c_encoding());
}

}  // namespace platform
