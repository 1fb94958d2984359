// The history of readings, kept in an SQLite database: one row per office, currency and
// reading time, with the rates as the office quoted them and per unit.
//
// The database is in WAL mode (a reader never waits for a writer), carries its schema's
// version in `PRAGMA user_version`, waits a while for another writer's lock before it gives
// up, and takes each batch of readings in one transaction, committed to the disk before the
// readings are shown, so that a reading that was shown is never lost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

struct sqlite3;

namespace ravo::rates {

// The version of the history's schema that this program reads and writes.
inline constexpr int kHistoryVersion = 1;

// How long a writer waits for another one's lock before it gives up.
inline constexpr int kHistoryBusyMs = 2000;

// One reading as it is kept. Texts longer than a rate could be are kept clipped.
struct StoredReading {
  std::string Office;                             // the office's key
  std::string Currency;                           // in capitals
  int64_t ReadAt = 0;                             // microseconds since 1970-01-01 UTC
  std::string Buy, Sell;                          // as the office quoted them
  int QuotedPer = 1;                              // 100 for an office that quotes per 100 units
  std::optional<double> BuyPerUnit, SellPerUnit;  // none where the rate is no number
};

// A kept reading as it is read back: the texts stay valid during the call that receives it.
struct StoredRow {
  std::string_view Office, Currency;
  int64_t ReadAt = 0;
  std::string_view Buy, Sell;
  int QuotedPer = 1;
  std::optional<double> BuyPerUnit, SellPerUnit;
};

struct CloseDatabase {
  void operator()(sqlite3* db) const;
};

struct HistoryDb {
  std::unique_ptr<sqlite3, CloseDatabase> Db;
  std::string Path;
};

// Where the history is, from the environment that `lookup` reads:
// $XDG_DATA_HOME/ravo/history.sqlite3, with $HOME/.local/share in place of an XDG_DATA_HOME
// that is unset, empty or relative; none when HOME is unset, empty or relative too. On Windows:
// %LOCALAPPDATA%\ravo\history.sqlite3.
std::optional<std::string> HistoryPath(const std::function<const char*(const char*)>& lookup);

// Opens the history to add readings, making its folder, the file and the schema when there are
// none. Fails, naming the file, when it cannot be made or opened, is locked, is no SQLite
// database or a damaged one, holds other tables, or has a newer schema.
base::Result<HistoryDb> OpenHistoryToWrite(const std::string& path);

// Opens the history to read it: none when there is no history yet. Fails like
// OpenHistoryToWrite.
base::Result<std::optional<HistoryDb>> OpenHistoryToRead(const std::string& path);

// Adds the readings in one transaction. A reading of the same office and currency at the same
// microsecond as a kept one is the same reading and is not added twice.
base::Result<void> StoreReadings(HistoryDb& history, std::span<const StoredReading> readings);

struct HistoryQuery {
  std::string Currency;
  std::vector<std::string> Offices;  // empty: every office
  int64_t Since = INT64_MIN;         // microseconds since 1970-01-01 UTC
  bool Quoted = true;  // false: the rows come without the texts as quoted (for a chart)
};

// Calls `each` for the kept readings that the query asks for, oldest first (and by office at
// the same time); `each` returns false to stop.
base::Result<void> ForEachStored(HistoryDb& history, const HistoryQuery& query,
                                 const std::function<bool(const StoredRow&)>& each);

}  // namespace ravo::rates
