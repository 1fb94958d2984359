#include "watch.h"

#include <charconv>
#include <cstdlib>
#include <thread>

#include "base/ascii.h"
#include "out_stream.h"
#include "output.h"
#include "recording.h"
#include "stop_wait.h"

namespace ravo::rates {
namespace {

// The shortest text that reads back as `value`: "4.25", not "4.250000".
std::string ShortestText(double value) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

// A rate per unit with all its digits but at least three decimals, as the window writes it:
// "4.310", "4.3068". The window's own text is rounded and could read like the threshold itself.
std::string ExactRateText(double value) {
  std::string text = ShortestText(value);
  if (text.find_first_of("eE") != std::string::npos) return text;
  size_t point = text.find('.');
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  if (text.size() - point - 1 < 3) text.append(3 - (text.size() - point - 1), '0');
  return text;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(
             text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 127.x.y.z, each part a number up to 255.
bool LoopbackIpv4(std::string_view host) {
  int parts = 0;
  while (true) {
    const size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

// What the watch keeps of the readings, in the history. It tries again at each reading, so that
// a history that comes free is used, and says both when it cannot keep a reading (once, until
// it can again) and when it keeps them again.
struct Keeper {
  std::optional<HistoryDb> History;
  std::string Path;
  bool Told = false;
};

// A stop signal ends every wait on the history: the watch then ends by it.
bool StopSignalCame() {
  return PendingStopSignal() != 0;
}

void Tell(Keeper& k, const base::Failure& failure) {
  if (k.Told || StopSignalCame()) return;
  k.Told = true;
  Complain(failure.Text +
           "; the watch goes on, shows its readings without keeping them, and keeps them again "
           "as soon as the history can be written");
}

void Keep(Keeper& k, std::span<const Assessed> readings) {
  const std::vector<StoredReading> kept = StoredReadingsOf(readings);
  if (kept.empty()) return;
  if (!k.History) {
    const base::Result<std::string> path = HistoryFile();
    if (!path.Ok()) return Tell(k, *path.Error);
    k.Path = path.Value;
    base::Result<HistoryDb> opened = OpenHistoryToWrite(path.Value, StopSignalCame);
    if (!opened.Ok()) return Tell(k, *opened.Error);
    k.History = std::move(opened.Value);
  }
  const base::Result<void> stored = StoreReadings(*k.History, kept);
  if (!stored.Ok()) return Tell(k, *stored.Error);
  if (k.Told) {
    k.Told = false;
    Complain("the history " + k.Path + " can be written again: the watch keeps its readings");
  }
}

// Ends the program as the stop signal asks, with the history closed.
[[noreturn]] void Stop(Keeper& k, int signal) {
  k.History.reset();
  EndBySignal(signal);
}

}  // namespace

bool OnThisMachine(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.starts_with("[")) {
    const std::string_view host = authority.substr(1, authority.find(']') - 1);
    return host == "::1" || host == "0:0:0:0:0:0:0:1";
  }
  std::string_view host = authority.substr(0, authority.find(':'));
  if (host.ends_with(".")) host.remove_suffix(1);
  return base::EqualsIgnoringAsciiCase(host, "localhost") || LoopbackIpv4(host);
}

std::optional<std::string> TooShortInterval(const Command& command,
                                            const utilities::OfficeUrls& urls) {
  if (command.Every >= kShortestEvery) return std::nullopt;
  for (const utilities::OfficeFacts* o : command.Offices)
    if (!OnThisMachine(urls.*o->Url))
      return "--every " + DurationText(command.Every) +
             " is too short: the offices are small businesses, so a watch reads them at most "
             "once every " +
             DurationText(kShortestEvery) + " (" + std::string(o->Key) + " is not on this machine)";
  return std::nullopt;
}

std::optional<std::string> LeftThisMachine(const Command& command,
                                           std::span<const Reading> readings) {
  if (command.Every >= kShortestEvery) return std::nullopt;
  for (const Reading& r : readings)
    if (r.LeftThisMachine)
      return "--every " + DurationText(command.Every) +
             " is too short: the offices are small businesses, so a watch reads them at most "
             "once every " +
             DurationText(kShortestEvery) + " (" + std::string(r.Office->Key) +
             " was read at an address that is not this machine's, whatever its host's name)";
  return std::nullopt;
}

std::vector<size_t> ChangedReadings(std::span<const Reading> readings,
                                    std::vector<std::optional<LastShown>>& last) {
  last.resize(readings.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    LastShown now;
    now.Ok = r.Rates.Ok();
    now.HttpStatus = r.HttpStatus;
    if (now.Ok) {
      now.Buy = r.Rates.Value.BuyRate;
      now.Sell = r.Rates.Value.SellRate;
    } else {
      now.Error = r.Rates.Error->Text;
    }
    if (last[i] == now) continue;
    last[i] = std::move(now);
    changed.push_back(i);
  }
  return changed;
}

std::vector<std::string> MetThresholds(std::span<const Assessed> readings, const Thresholds& t) {
  std::vector<std::string> met;
  for (const Assessed& a : readings) {
    if (!a.Counts()) continue;
    const std::string office(a.Of->Office->Key);
    if (t.BuyAbove && a.Rates->Buy > *t.BuyAbove)
      met.push_back(office + " buys at " + ExactRateText(a.Rates->Buy) + ", above " +
                    ShortestText(*t.BuyAbove));
    if (t.SellBelow && a.Rates->Sell < *t.SellBelow)
      met.push_back(office + " sells at " + ExactRateText(a.Rates->Sell) + ", below " +
                    ShortestText(*t.SellBelow));
  }
  return met;
}

int RunWatch(const Command& command, const utilities::OfficeUrls& urls) {
  if (!CatchStopSignals()) {
    Complain("cannot catch Ctrl+C and SIGTERM, so a watch could not end cleanly");
    return 1;
  }
  const bool colour = !command.Json && ColourWanted(OutIsTerminal(), std::getenv("NO_COLOR"));
  const bool marks = command.Offices.size() > 1;
  const Thresholds thresholds{command.BuyAbove, command.SellBelow};
  Keeper keeper;
  std::vector<std::optional<LastShown>> last;
  for (;;) {
    const auto started = std::chrono::steady_clock::now();
    // The offices are read on a thread of their own, so that a stop signal ends the program at
    // once even while a page is on its way.
    std::vector<Reading> readings;
    std::thread reader([&readings, &command, &urls] {
      readings = ReadOffices(command.Offices, urls, command.Currency);
      Wake();
    });
    for (;;) {
      const WaitOutcome waited = WaitForStop(std::nullopt);
      if (waited.End == WaitEnd::Stopped) Stop(keeper, waited.Signal);
      if (waited.End == WaitEnd::Woken) break;
    }
    reader.join();
    // A host that its name put on this machine (localhost.) but that was reached elsewhere:
    // the interval was too short for it after all.
    if (const std::optional<std::string> why = LeftThisMachine(command, readings)) {
      Complain(*why);
      return 2;
    }

    // Kept first, then shown: a reading that was shown is in the history. A stop signal during
    // the keeping ends the watch before it shows what it did not keep.
    const std::vector<Assessed> assessed = Assess(readings);
    Keep(keeper, assessed);
    if (const int signal = PendingStopSignal(); signal != 0) Stop(keeper, signal);
    std::string out;
    for (const size_t i : ChangedReadings(readings, last))
      out += command.Json ? JsonLineOf(assessed[i]) : WatchLineOf(assessed[i], marks, colour);
    const std::vector<std::string> met = MetThresholds(assessed, thresholds);
    if (!command.Json)
      for (const std::string& sentence : met)
        out += LocalDateTime(Clock::now()) + "  " + sentence + "\n";
    if (const std::optional<OutputFailure> failed = WriteOut(out)) {
      if (const int signal = PendingStopSignal(); signal != 0 && failed->Errno == EINTR)
        Stop(keeper, signal);
      return ReportOutputFailure(*failed);
    }
    if (!met.empty()) return 0;

    const auto next = started + command.Every;
    for (;;) {
      const WaitOutcome waited = WaitForStop(next);
      if (waited.End == WaitEnd::Stopped) Stop(keeper, waited.Signal);
      if (waited.End == WaitEnd::Time) break;
    }
  }
}

}  // namespace ravo::rates
