// Times as ravo-rates reads and writes them: RFC 3339 in UTC for scripts, the local date and
// time for people, durations such as "5m" or "1h30m", and the start of a history ("7d" back,
// or a date).
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ravo::rates {

using Clock = std::chrono::system_clock;

// Microseconds since 1970-01-01 UTC, as the history keeps a reading's time: fine enough that two
// watches never read the same office at the same moment.
int64_t MicrosOf(Clock::time_point t);

// "2026-01-05 14:03:05": the local date and time, to the second.
std::string LocalDateTime(Clock::time_point t);

// Appended to `out`, for the rows of a history without a string each: "2026-01-05T13:03:05Z",
// RFC 3339 in UTC, and the local date and time, both to the second.
void AppendRfc3339(std::string& out, Clock::time_point t);
void AppendLocalDateTime(std::string& out, Clock::time_point t);
// The same for a time in microseconds since 1970-01-01 UTC, as the history keeps it: any of
// the years 0000 to 9999, beyond the nanoseconds of a Clock::time_point (which end in 2262).
void AppendRfc3339Micros(std::string& out, int64_t micros);
void AppendLocalDateTimeMicros(std::string& out, int64_t micros);

// The local calendar fields of a time in seconds since 1970-01-01 UTC.
std::tm LocalOf(std::time_t seconds);

// A duration written as one or more number-unit pairs without blanks: ms, s, m, h or d, such as
// "500ms", "90s", "5m", "1h30m" or "7d". None for anything else, for zero, and for more than
// ten years.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);
// Whether `text` is written as a duration but is longer than ten years.
bool IsTooLongDuration(std::string_view text);

// The duration in its largest whole units, as ParseDuration reads it: "5m", "1h30m", "90s".
std::string DurationText(std::chrono::milliseconds d);

// The start of a history, in microseconds since 1970-01-01 UTC: a duration back from `now`
// ("7d"), a local date ("2026-01-05", its midnight) or date and time ("2026-01-05T14:00" or
// "2026-01-05 14:00:30"), or a time in RFC 3339 as ravo-rates writes it, with its offset
// ("2027-01-03T16:49:47Z", "2027-01-03T17:49:47+01:00", seconds with a fraction too). Any date of
// the years 0000 to 9999. None for anything else.
std::optional<int64_t> ParseSince(std::string_view text, Clock::time_point now);

}  // namespace ravo::rates
