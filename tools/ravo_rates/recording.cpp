/*
 * Finds the history's path through a lookup of environment variables, and turns assessed readings
 * into rows for it. The rows own their office and currency texts, and readings that do not qualify
 * are skipped, so the result may be shorter than the input.
 */
#include "recording.h"

#include <cstdlib>

#include "times.h"
#include "translate.h"

namespace ravo::rates {

base::Result<std::string> HistoryFile() {
  const std::optional<std::string> path =
      HistoryPath([](const char* name) { return std::getenv(name); });
#if defined(_WIN32)
  const char* noPlace = Tr("no place for the history: LOCALAPPDATA is no absolute folder");
#else
  const char* noPlace =
      Tr("no place for the history: neither XDG_DATA_HOME nor HOME is an absolute folder");
#endif
  if (!path) return {{}, base::NewFailure(noPlace)};
  return {*path, std::nullopt};
}

std::vector<StoredReading> StoredReadingsOf(std::span<const Assessed> readings) {
  std::vector<StoredReading> kept;
  for (const Assessed& a : readings) {
    const Reading& r = *a.Of;
    if (!r.Rates.Ok() || a.ErrorStatus()) continue;
    StoredReading s;
    s.Office = std::string(r.Office->Key);
    s.Currency = r.Currency;
    s.ReadAt = MicrosOf(r.FetchedAt);
    s.Buy = r.Rates.Value.BuyRate;
    s.Sell = r.Rates.Value.SellRate;
    s.QuotedPer = r.QuotedPer;
    // A quotation without per-unit rates is still kept; its two per-unit fields just stay as
    // StoredReading sets them up.
    if (a.Rates) {
      s.BuyPerUnit = ValueOf(a.Rates->Buy);
      s.SellPerUnit = ValueOf(a.Rates->Sell);
    }
    kept.push_back(std::move(s));
  }
  return kept;
}

}  // namespace ravo::rates
