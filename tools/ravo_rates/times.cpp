#include "times.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The calendar fields of a time, from the last ones asked for when they are near: every change of
// a UTC offset that a time zone has had since 1970 falls on a quarter of an hour and moves the
// clock by quarters of an hour, so within a quarter of an hour the fields only count on. A
// history of readings asks for the same quarter again and again.
struct QuarterCache {
  int64_t Quarter = INT64_MIN;
  std::tm Start{};
};

std::tm FieldsOf(std::time_t seconds, bool local, QuarterCache& cache) {
  constexpr int64_t kQuarter = int64_t{15} * 60;
  const int64_t quarter = seconds >= 0 ? seconds / kQuarter : (seconds - kQuarter + 1) / kQuarter;
  if (quarter != cache.Quarter) {
    const std::time_t start = static_cast<std::time_t>(quarter * kQuarter);
    cache.Start = local ? LocalOf(start) : UtcOf(start);
    // An older offset that is no whole number of quarters: no counting on from the start.
    if (cache.Start.tm_sec != 0 || cache.Start.tm_min % 15 != 0)
      return local ? LocalOf(seconds) : UtcOf(seconds);
    cache.Quarter = quarter;
  }
  std::tm t = cache.Start;
  const int into = static_cast<int>(seconds - quarter * kQuarter);
  t.tm_min += into / 60;
  t.tm_sec = into % 60;
  return t;
}

void Digits(char* at, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

// Appends "YYYY-MM-DD", `between`, "HH:MM:SS": written by hand, as it is written for every row
// of a history.
void AppendDateAndTime(std::string& out, const std::tm& t, char between) {
  char text[19];
  const int year = t.tm_year + 1900;
  // The local time of a reading at either end of the years 0000 to 9999 UTC may fall in the year
  // before or after them: its year as it is, in more digits or with a sign.
  if (year < 0 || year > 9999) {
    char wide[16];
    std::snprintf(wide, sizeof wide, "%05d", year);
    out.append(wide, std::strlen(wide) - 4);
  }
  Digits(&text[0], std::abs(year) % 10000, 4);
  text[4] = text[7] = '-';
  Digits(&text[5], t.tm_mon + 1, 2);
  Digits(&text[8], t.tm_mday, 2);
  text[10] = between;
  Digits(&text[11], t.tm_hour, 2);
  text[13] = text[16] = ':';
  Digits(&text[14], t.tm_min, 2);
  Digits(&text[17], t.tm_sec, 2);
  out.append(text, sizeof text);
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

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil), for times that name their offset: no time zone is asked.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::tm LocalOf(std::time_t seconds) {
  std::tm out{};
#if defined(_WIN32)
  localtime_s(&out, &seconds);
#else
  localtime_r(&seconds, &out);
#endif
  return out;
}

int64_t MicrosOf(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

namespace {

std::time_t SecondsOfMicros(int64_t micros) {
  const int64_t seconds = micros >= 0 ? micros / 1'000'000 : -((-(micros + 1)) / 1'000'000) - 1;
  return static_cast<std::time_t>(seconds);
}

}  // namespace

void AppendRfc3339Micros(std::string& out, int64_t micros) {
  thread_local QuarterCache cache;
  AppendDateAndTime(out, FieldsOf(SecondsOfMicros(micros), false, cache), 'T');
  out += 'Z';
}

void AppendLocalDateTimeMicros(std::string& out, int64_t micros) {
  thread_local QuarterCache cache;
  AppendDateAndTime(out, FieldsOf(SecondsOfMicros(micros), true, cache), ' ');
}

// A time point in whole microseconds, rounded down, so a time before 1970 falls in the second
// it is in.
void AppendRfc3339(std::string& out, Clock::time_point t) {
  AppendRfc3339Micros(out,
                      std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()).count());
}

void AppendLocalDateTime(std::string& out, Clock::time_point t) {
  AppendLocalDateTimeMicros(
      out, std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()).count());
}

std::string LocalDateTime(Clock::time_point t) {
  std::string text;
  AppendLocalDateTime(text, t);
  return text;
}

namespace {

// ParseDuration's reading; `tooLong` tells a well-formed duration of more than ten years.
std::optional<std::chrono::milliseconds> ReadDuration(std::string_view text, bool& tooLong) {
  tooLong = false;
  if (text.empty()) return std::nullopt;
  std::chrono::milliseconds total{0};
  while (!text.empty()) {
    int64_t count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    const bool huge = ec == std::errc::result_out_of_range;
    if ((ec != std::errc() && !huge) || end == text.data() || count < 0) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    const Unit* unit = nullptr;
    for (const Unit& u : kReadOrder) {
      if (!text.starts_with(u.Name)) continue;
      unit = &u;
      break;
    }
    if (!unit) return std::nullopt;
    text.remove_prefix(unit->Name.size());
    if (huge || count > kLongestDuration / unit->Length) {
      tooLong = true;
      continue;
    }
    total += unit->Length * count;
    if (total > kLongestDuration) tooLong = true;
  }
  if (tooLong || total.count() == 0) return std::nullopt;
  return total;
}

}  // namespace

std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  bool tooLong = false;
  return ReadDuration(text, tooLong);
}

bool IsTooLongDuration(std::string_view text) {
  bool tooLong = false;
  ReadDuration(text, tooLong);
  return tooLong;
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

std::optional<int64_t> ParseSince(std::string_view text, Clock::time_point now) {
  if (const std::optional<std::chrono::milliseconds> back = ParseDuration(text))
    return MicrosOf(now) - std::chrono::duration_cast<std::chrono::microseconds>(*back).count();
  // YYYY-MM-DD, then optionally T or a blank and HH:MM, then optionally :SS with a fraction,
  // then optionally Z or an offset (+HH:MM, -HH:MM): with it the time is UTC's, else local.
  const std::optional<int> year = DigitsAt(text, 0, 4), month = DigitsAt(text, 5, 2),
                           day = DigitsAt(text, 8, 2);
  if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::tm fields{};
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  fields.tm_isdst = -1;
  int64_t fractionMicros = 0;
  std::optional<int> offsetMinutes;  // east of UTC; none: local time
  if (text.size() > 10) {
    const std::optional<int> hour = DigitsAt(text, 11, 2), minute = DigitsAt(text, 14, 2);
    if ((text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !hour || !minute ||
        text[13] != ':')
      return std::nullopt;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    size_t at = 16;
    if (at < text.size() && text[at] == ':') {
      const std::optional<int> second = DigitsAt(text, at + 1, 2);
      if (!second) return std::nullopt;
      fields.tm_sec = *second;
      at += 3;
      if (at < text.size() && text[at] == '.') {
        size_t digits = 0;
        int64_t scale = 100'000;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
          fractionMicros += (text[at] - '0') * scale;
          scale /= 10;
        }
        if (digits == 0 || digits > 9) return std::nullopt;
      }
    }
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
      offsetMinutes = 0;
      ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      const std::optional<int> hours = DigitsAt(text, at + 1, 2),
                               minutes = DigitsAt(text, at + 4, 2);
      if (!hours || !minutes || text[at + 3] != ':' || *hours > 23 || *minutes > 59)
        return std::nullopt;
      offsetMinutes = (*hours * 60 + *minutes) * (text[at] == '-' ? -1 : 1);
      at += 6;
    }
    if (at != text.size()) return std::nullopt;
    if (fields.tm_hour > 23 || fields.tm_min > 59 || fields.tm_sec > 59) return std::nullopt;
  } else if (text.size() != 10) {
    return std::nullopt;
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  const std::tm asked = fields;
  std::time_t seconds = 0;
  if (offsetMinutes) {
    seconds = DaysFromCivil(*year, *month, *day) * 86'400 + int64_t{fields.tm_hour} * 3'600 +
              int64_t{fields.tm_min} * 60 + fields.tm_sec - int64_t{*offsetMinutes} * 60;
    if (*day > DaysInMonth(*year, *month)) return std::nullopt;
  } else {
    seconds = std::mktime(&fields);
    // mktime moves 2026-02-31 on to March: such a date is no date.
    if (seconds == static_cast<std::time_t>(-1) || fields.tm_mday != asked.tm_mday ||
        fields.tm_mon != asked.tm_mon)
      return std::nullopt;
  }
  return int64_t{seconds} * 1'000'000 + fractionMicros;
}

}  // namespace ravo::rates
