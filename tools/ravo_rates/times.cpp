#include "times.h"

#include <charconv>
#include <ctime>

namespace ravo::rates {
namespace {

std::tm UtcOf(std::time_t seconds) {
  std::tm out{};
#if defined(_WIN32)
  gmtime_s(&out, &seconds);
#else
  gmtime_r(&seconds, &out);
#endif
  return out;
}

std::tm LocalOf(std::time_t seconds) {
  std::tm out{};
#if defined(_WIN32)
  localtime_s(&out, &seconds);
#else
  localtime_r(&seconds, &out);
#endif
  return out;
}

std::time_t SecondsOf(Clock::time_point t) {
  return static_cast<std::time_t>(
      std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

constexpr std::chrono::milliseconds kLongestDuration = std::chrono::hours(24 * 3653);

struct Unit {
  std::string_view Name;
  std::chrono::milliseconds Length;
};
// Longest first, as DurationText writes them.
constexpr Unit kUnits[] = {{"d", std::chrono::hours(24)},
                           {"h", std::chrono::hours(1)},
                           {"m", std::chrono::minutes(1)},
                           {"s", std::chrono::seconds(1)},
                           {"ms", std::chrono::milliseconds(1)}};
// The order in which a unit is recognised: "ms" before "m", so that "500ms" is not read as 500
// minutes followed by a stray "s".
constexpr Unit kReadOrder[] = {kUnits[4], kUnits[0], kUnits[1], kUnits[2], kUnits[3]};

// Reads exactly `count` digits at `at` of `text` as a number.
std::optional<int> DigitsAt(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

int64_t MicrosOf(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

Clock::time_point TimeOfMicros(int64_t micros) {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(micros)));
}

std::string Rfc3339(Clock::time_point t) {
  const std::tm utc = UtcOf(SecondsOf(t));
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string LocalDateTime(Clock::time_point t) {
  const std::tm local = LocalOf(SecondsOf(t));
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::chrono::milliseconds total{0};
  while (!text.empty()) {
    int64_t count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (ec != std::errc() || end == text.data() || count < 0) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    const Unit* unit = nullptr;
    for (const Unit& u : kReadOrder) {
      if (!text.starts_with(u.Name)) continue;
      unit = &u;
      break;
    }
    if (!unit) return std::nullopt;
    text.remove_prefix(unit->Name.size());
    if (count > kLongestDuration / unit->Length) return std::nullopt;
    total += unit->Length * count;
    if (total > kLongestDuration) return std::nullopt;
  }
  if (total.count() == 0) return std::nullopt;
  return total;
}

std::string DurationText(std::chrono::milliseconds d) {
  if (d.count() <= 0) return "0s";
  std::string text;
  for (const Unit& u : kUnits) {
    const int64_t count = d / u.Length;
    if (count == 0) continue;
    text += std::to_string(count) + std::string(u.Name);
    d -= u.Length * count;
  }
  return text;
}

std::optional<Clock::time_point> ParseSince(std::string_view text, Clock::time_point now) {
  if (const std::optional<std::chrono::milliseconds> back = ParseDuration(text))
    return now - std::chrono::duration_cast<Clock::duration>(*back);
  // YYYY-MM-DD, then optionally T or a blank and HH:MM, then optionally :SS.
  const std::optional<int> year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2),
                           day = DigitsAt(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::tm local{};
  local.tm_year = *year - 1900;
  local.tm_mon = *month - 1;
  local.tm_mday = *day;
  local.tm_isdst = -1;
  if (text.size() > 10) {
    const std::optional<int> hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
    if ((text[10] != 'T' && text[10] != ' ') || !hour || !minute || text[13] != ':')
      return std::nullopt;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    if (text.size() > 16) {
      const std::optional<int> second = DigitsAt(text, 17, 2);
      if (text[16] != ':' || !second || text.size() != 19) return std::nullopt;
      local.tm_sec = *second;
    } else if (text.size() != 16) {
      return std::nullopt;
    }
    if (local.tm_hour > 23 || local.tm_min > 59 || local.tm_sec > 59) return std::nullopt;
  } else if (text.size() != 10) {
    return std::nullopt;
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  const std::tm asked = local;
  const std::time_t seconds = std::mktime(&local);
  // mktime moves 2026-02-31 on to March: such a date is no date.
  if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != asked.tm_mday ||
      local.tm_mon != asked.tm_mon)
    return std::nullopt;
  return Clock::from_time_t(seconds);
}

}  // namespace ravo::rates
