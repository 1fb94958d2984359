// The soak's summary: what was done, what was seen, the figures from /proc and the growth
// rules over them, and the findings.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "soak/soak.h"

namespace ravo::soak {

namespace {

// Per second of clicking, one decimal.
std::string PerSecond(const Soak& s, long count) {
  const long tenths = count * 10000 / s.ClickingMs;
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%ld", tenths / 10, tenths % 10);
  return text;
}

struct Spread {
  long FirstMinuteMax = 0, LastMinuteMax = 0;
};

// One figure over the samples: min, max, last, first- and last-minute maxima, per-minute maxima.
Spread PrintStats(const Soak& s, const char* name, const std::function<long(const Figures&)>& of) {
  const std::vector<Sample>& v = s.Samples;
  long min = of(v[0].F), max = min;
  Spread spread;
  const long lastFrom = v.back().At - 60000;
  std::map<long, long> perMinute;
  for (const Sample& sample : v) {
    const long x = of(sample.F);
    min = std::min(min, x), max = std::max(max, x);
    if (sample.At < 60000) spread.FirstMinuteMax = std::max(spread.FirstMinuteMax, x);
    if (sample.At >= lastFrom) spread.LastMinuteMax = std::max(spread.LastMinuteMax, x);
    auto [it, fresh] = perMinute.emplace(sample.At / 60000, x);
    if (!fresh) it->second = std::max(it->second, x);
  }
  std::string line;
  for (const auto& [minute, x] : perMinute) line.append(" ").append(std::to_string(x));
  std::printf(
      "  %-18s min %ld, max %ld, last %ld; first-minute max %ld, last-minute max %ld; per minute "
      "(max):%s\n",
      name, min, max, of(v.back().F), spread.FirstMinuteMax, spread.LastMinuteMax, line.c_str());
  return spread;
}

}  // namespace

int Report(Soak& s) {
  const char* build = s.Opt.Tsan ? "tsan" : RAVO_BUILD_NAME;
  std::printf("\nsoak: summary (%d min, %s build, seed %llu)\n", s.Opt.Minutes, build,
              static_cast<unsigned long long>(s.Opt.Seed));
  std::printf(
      "  %-18s %d, %s a second (language %d, currency %d, liveness %d, office %d: %d starting a "
      "fetch, %d unselecting, %d on loading bars)\n",
      "clicks", s.Clicks, PerSecond(s, s.Clicks).c_str(), s.LangClicks, s.CurClicks, s.LiveClicks,
      s.OfficeClicks, s.FetchClicks, s.UnselectClicks, s.BarClicks);
  std::printf("  %-18s %d\n", "mode switches", s.Switches);
  std::printf(
      "  %-18s %d (rates %d, failure line %d; outcome checked against the mode %d, not checked "
      "%d)\n",
      "fetches finished", s.Fetches, s.RatesSeen, s.FailuresSeen, s.KindChecked, s.KindSkipped);
  std::printf("  %-18s %d answered, slowest %ld ms (limit %ld ms)\n", "liveness checks",
              s.LiveChecks, s.LiveSlowest, s.Lim.Answer);

  // Threads: the program's own few (entry, frame loop, HTTP client, SDL's) plus one per fetch
  // in flight. TCP sockets: the HTTP client keeps at most two idle connections per office for
  // a while, plus those in flight. Both therefore move within a small band whatever the offices
  // do. A leak (a thread or connection left behind by each fetch, or by each failed one) adds
  // one per fetch, dozens a minute at this click rate. The rule: the maximum over the last
  // minute may exceed the maximum over the first minute by at most 2 threads and 3 sockets
  // (room for connections to offices that the first minute happened not to reach, and for a
  // second fetch in flight).
  if (!s.Samples.empty()) {
    const Figures& last = s.Samples.back().F;
    if (s.HwmEarly) {
      const long early = *s.HwmEarly;
      std::printf(
          "  %-18s %ld kB at %ld s, %ld kB at the end (%+.1f %%); VmRSS at the end %ld kB\n",
          "peak RSS (VmHWM)", early, s.EarlyMs / 1000, last.VmHwmKb,
          (last.VmHwmKb - early) * 100.0 / early, last.VmRssKb);
      if (last.VmHwmKb * 100 > early * 110) {
        Finding(s, "peak RSS grew from " + std::to_string(early) + " kB at " +
                       std::to_string(s.EarlyMs / 1000) + " s to " + std::to_string(last.VmHwmKb) +
                       " kB (more than 10 %)");
      }
    }
    const Spread threads = PrintStats(s, "threads", [](const Figures& f) { return f.Threads; });
    if (threads.LastMinuteMax > threads.FirstMinuteMax + 2) {
      Finding(s, "threads accumulate: last-minute max " + std::to_string(threads.LastMinuteMax) +
                     ", first-minute max " + std::to_string(threads.FirstMinuteMax));
    }
    const Spread tcp = PrintStats(s, "TCP sockets", [](const Figures& f) { return f.TcpSockets; });
    if (tcp.LastMinuteMax > tcp.FirstMinuteMax + 3) {
      Finding(s, "TCP connections accumulate: last-minute max " +
                     std::to_string(tcp.LastMinuteMax) + ", first-minute max " +
                     std::to_string(tcp.FirstMinuteMax));
    }
    if (s.Opt.Minutes < 3) {
      std::printf(
          "  (a run this short overlaps its first and last minute: the growth rules say "
          "little)\n");
    }
  }
  if (s.ExitStatus) std::printf("  %-18s status %d\n", "window closed", *s.ExitStatus);
  if (s.Opt.Tsan &&
      devkit::ReadFile(s.Out + "/demo.stderr").find("ThreadSanitizer") != std::string::npos) {
    std::printf(
        "  note: the demo offices (the fixture) had ThreadSanitizer reports, see "
        "%s/demo.stderr\n",
        s.Out.c_str());
  }
  if (!s.Findings.empty()) {
    std::printf("  findings (%zu; captures in %s):\n", s.Findings.size(), s.Out.c_str());
    for (const std::string& f : s.Findings) std::printf("    %s\n", f.c_str());
    std::printf("soak: FAILED\n");
    return 1;
  }
  std::printf("soak: every check held\n");
  return 0;
}

}  // namespace ravo::soak
