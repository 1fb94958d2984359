#include "watch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "base/ascii.h"
#include "commands.h"
#include "notify.h"
#include "out_stream.h"
#include "output.h"
#include "reading_fields.h"
#include "recording.h"
#include "stop_wait.h"
#include "translate.h"
#include "watch_state.h"

namespace ravo::rates {
namespace {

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
  Complain(
      Tr("{failure}; the watch goes on, shows its readings without keeping them, and keeps "
         "them again as soon as the history can be written",
         {{"failure", failure.Text}}));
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
    Complain(Tr("the history {file} can be written again: the watch keeps its readings",
                {{"file", k.Path}}));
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
      return Tr(
          "--every {every} is too short: the offices are small businesses, so a watch "
          "reads them at most once every {shortest} ({office} is not on this machine)",
          {{"every", DurationText(command.Every)},
           {"shortest", DurationText(kShortestEvery)},
           {"office", o->Key}});
  return std::nullopt;
}

std::optional<std::string> LeftThisMachine(const Command& command,
                                           std::span<const Reading> readings) {
  if (command.Every >= kShortestEvery) return std::nullopt;
  for (const Reading& r : readings)
    if (r.LeftThisMachine)
      return Tr(
          "--every {every} is too short: the offices are small businesses, so a watch "
          "reads them at most once every {shortest} ({office} was read at an address that "
          "is not this machine's, whatever its host's name)",
          {{"every", DurationText(command.Every)},
           {"shortest", DurationText(kShortestEvery)},
           {"office", r.Office->Key}});
  return std::nullopt;
}

namespace {

// The readings of one office, handed from its reading thread to the watch.
struct Arrival {
  size_t Office = 0;
  std::vector<Reading> Readings;
};

struct Mailbox {
  std::mutex Mu;
  std::vector<Arrival> Arrived;
};

// What a watch writes of an event, as a JSON Lines object: "event" first, then its fields.
std::string EventJson(std::string_view event, const Crossing* c, const BestChange* b) {
  std::string out = "{\"event\":";
  AppendJsonString(out, event);
  auto texts = [&out](std::string_view name, const std::vector<std::string>& words) {
    out.append(",\"").append(name).append("\":[");
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, words[i]);
    }
    out += ']';
  };
  if (c) {
    out += ",\"office\":";
    AppendJsonString(out, c->Office);
    out += ",\"currency\":";
    AppendJsonString(out, c->Currency);
    out.append(",\"side\":\"").append(c->Of == Side::Buy ? "buy" : "sell").append("\"");
    out.append(",\"rate\":").append(TextOf(c->Rate, 0));
    out.append(",\"threshold\":").append(TextOf(c->Threshold, 0));
  }
  if (b) {
    out += ",\"currency\":";
    AppendJsonString(out, b->Currency);
    out.append(",\"side\":\"").append(b->Of == Side::Buy ? "buy" : "sell").append("\"");
    texts("offices", b->Now);
    texts("before", b->Before);
    out.append(",\"rate\":").append(TextOf(b->Rate, 0));
  }
  out += ",\"at\":\"";
  AppendRfc3339(out, Clock::now());
  return out + "\"}\n";
}

}  // namespace

int RunWatch(const Command& command, const utilities::OfficeUrls& urls) {
  if (!CatchStopSignals()) {
    Complain(Tr("cannot catch Ctrl+C and SIGTERM, so a watch could not end cleanly"));
    return 1;
  }
  const bool colour = !command.Json && ColourWanted(OutIsTerminal(), std::getenv("NO_COLOR"));
  const bool marks = command.Offices.size() > 1;
  const bool currencies = command.Currencies.size() > 1;
  const Thresholds thresholds{command.BuyAbove, command.SellBelow};
  Keeper keeper;
  WatchState state = NewWatchState(command.Offices, command.Currencies);
  // Each office's reading runs on a thread of its own, which hands its readings over and wakes
  // the watch, so that a stop signal ends the program at once even while a page is on its way.
  const auto mailbox = std::make_shared<Mailbox>();
  std::vector<std::thread> readers(command.Offices.size());
  std::vector<bool> reading(command.Offices.size(), false);
  Notifier notifier;
  bool toldNoNotifier = false;

  // Ends the watch with `status`; readings still on their way are not waited for.
  auto end = [&](int status) {
    for (size_t i = 0; i < readers.size(); ++i)
      if (!reading[i] && readers[i].joinable()) readers[i].join();
    if (std::none_of(
            reading.begin(), reading.end(), [](bool r) { return r; }))
      return status;
    for (std::thread& t : readers)
      if (t.joinable()) t.detach();
    const int finished = Finished(status);
    std::fflush(stderr);
    std::_Exit(finished);
  };

  auto startRound = [&] {
    for (size_t i = 0; i < command.Offices.size(); ++i) {
      if (reading[i]) continue;  // still on its way from the round before
      if (readers[i].joinable()) readers[i].join();
      reading[i] = true;
      const utilities::OfficeFacts* office = command.Offices[i];
      readers[i] = std::thread([mailbox, office, i, url = std::string(urls.*office->Url),
                                currencies = command.Currencies] {
        std::vector<Reading> read = ReadOffice(*office, url, currencies);
        {
          // Stamped as they are handed over, under the lock: the readings arrive in the order
          // of their times, and the lines that show them never go back in time.
          std::lock_guard lock(mailbox->Mu);
          const auto now = std::chrono::system_clock::now();
          for (Reading& r : read) r.FetchedAt = now;
          mailbox->Arrived.push_back({i, std::move(read)});
        }
        Wake();
      });
    }
  };

  auto nextRound = std::chrono::steady_clock::now();
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextRound) {
      startRound();
      // Rounds keep their beat; one that could not start in time starts now.
      nextRound = std::max(nextRound + command.Every, now);
    }
    const WaitOutcome waited = WaitForStop(nextRound);
    if (waited.End == WaitEnd::Stopped) Stop(keeper, waited.Signal);
    if (waited.End != WaitEnd::Woken) continue;

    std::vector<Arrival> arrived;
    {
      std::lock_guard lock(mailbox->Mu);
      arrived.swap(mailbox->Arrived);
    }
    for (Arrival& a : arrived) {
      reading[a.Office] = false;
      // A host that its name put on this machine (localhost.) but that was reached elsewhere:
      // the interval was too short for it after all.
      if (const std::optional<std::string> why = LeftThisMachine(command, a.Readings)) {
        Complain(*why);
        return end(2);
      }
      // Kept first, then shown: a reading that was shown is in the history. A stop signal
      // during the keeping ends the watch before it shows what it did not keep.
      Keep(keeper, Assess(a.Readings));
      if (const int signal = PendingStopSignal(); signal != 0) Stop(keeper, signal);

      const WatchStep step =
          Arrive(state, a.Office, std::move(a.Readings), thresholds, command.Exchanged);
      std::string out;
      for (const size_t i : step.Changed)
        out += command.Json
                   ? JsonLineOf(step.Latest[i], command.Exchanged)
                   : WatchLineOf(step.Latest[i], marks, colour, command.Exchanged, currencies);
      for (const BestChange& b : step.Best)
        out += command.Json ? EventJson("bestChanged", nullptr, &b)
                            : LocalDateTime(Clock::now()) + "  " + SentenceOf(b) + "\n";
      // Without --repeat every threshold met ends the watch; with it, each new crossing is told.
      const std::vector<Crossing>& told = command.Repeat ? step.Crossed : step.Met;
      for (const Crossing& c : told)
        out += command.Json ? EventJson("thresholdMet", &c, nullptr)
                            : LocalDateTime(Clock::now()) + "  " + SentenceOf(c, currencies) + "\n";
      if (const std::optional<OutputFailure> failed = WriteOut(out)) {
        if (const int signal = PendingStopSignal(); signal != 0 && failed->Errno == EINTR)
          Stop(keeper, signal);
        return end(ReportOutputFailure(*failed));
      }
      if (command.Notify) {
        for (const Crossing& c : told) {
          const base::Result<void> sent =
              Notify(notifier, "ravo-rates: " + c.Currency, SentenceOf(c, false));
          if (!sent.Ok() && !toldNoNotifier) {
            toldNoNotifier = true;
            Complain(sent.Error->Text);
          }
          if (!command.Repeat) break;
        }
      }
      if (!command.Repeat && !step.Met.empty()) return end(0);
    }
  }
}

}  // namespace ravo::rates
