// The history of readings, kept in an SQLite database: one row per office, currency and
// reading time, with the rates as the office quoted them and per unit.
//
// The database is in WAL mode (a reader never waits for a writer), carries its schema's
// version in `PRAGMA user_version`, waits a while for another writer's lock before it gives
// up, and takes each batch of readings in one transaction, committed to the disk before the
// readings are shown, so that a reading that was shown is never lost.
//
// The file is the user's, and may have been made by anyone: it is opened as SQLite advises for
// files from elsewhere (defensive mode, an untrusted schema, no triggers and no views run, cells
// checked, no memory mapping, a text at most kHistoryMaxText long), only when it and the files
// beside it are regular files (judged on the descriptor that SQLite then reads: a pipe at the
// path is never waited for), and only when its schema is exactly the one this version makes.
// Every wait on it (another writer's lock, a long statement) can be cut short by the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"

struct sqlite3;

namespace ravo::rates {

// The version of the history's schema that this program reads and writes.
inline constexpr int kHistoryVersion = 1;

// How long a writer waits for another one's lock before it gives up.
inline constexpr int kHistoryBusyMs = 2000;

// The longest text or row that the history hands out: kept texts are clipped far below it.
inline constexpr int kHistoryMaxText = 1 << 20;

// The reading times that the history keeps: years 0000 to 9999, in microseconds since
// 1970-01-01 UTC (what RFC 3339 can write).
inline constexpr int64_t kEarliestMicros = -62'167'219'200'000'000;  // 0000-01-01T00:00:00Z
inline constexpr int64_t kLatestMicros = 253'402'300'799'999'999;    // 9999-12-31T23:59:59.999999Z

// Asked now and then while the history waits (for a lock, or on a statement): true ends the wait,
// and the call that waited fails. For a watch, whether a stop signal has come.
using StopAsked = bool (*)();

// One reading as it is kept. Texts longer than a rate could be are kept clipped.
struct StoredReading {
  std::string Office;                             // the office's key
  std::string Currency;                           // in capitals
  int64_t ReadAt = 0;                             // microseconds since 1970-01-01 UTC
  std::string Buy, Sell;                          // as the office quoted them
  int QuotedPer = 1;                              // a power of ten up to kMaxQuotedPer
  std::optional<double> BuyPerUnit, SellPerUnit;  // none where the rate is no number
};

// A kept reading as it is read back: the texts stay valid during the call that receives it.
// Whether its quotation is a rate is judged again from the texts (rate_rule.h), never taken
// from the numbers kept beside them: those are for other readers of the file.
struct StoredRow {
  std::string_view Office, Currency;
  int64_t ReadAt = 0;  // within kEarliestMicros and kLatestMicros
  std::string_view Buy, Sell;
  int QuotedPer = 1;  // a power of ten up to kMaxQuotedPer
};

struct CloseDatabase {
  void operator()(sqlite3* db) const;
};

// What the waits of one connection ask (its busy handler's and progress handler's data), at an
// address that stays put while the HistoryDb moves.
struct HistoryWaits {
  StopAsked Stop = nullptr;
};

struct HistoryDb {
  std::unique_ptr<HistoryWaits> Waits;  // declared first: it goes after the connection
  std::unique_ptr<sqlite3, CloseDatabase> Db;
  std::string Path;
};

// Where the history is, from the environment that `lookup` reads:
// $XDG_DATA_HOME/ravo/history.sqlite3, with $HOME/.local/share in place of an XDG_DATA_HOME
// that is unset, empty or relative; none when HOME is unset, empty or relative too. On Windows:
// %LOCALAPPDATA%\ravo\history.sqlite3.
std::optional<std::string> HistoryPath(const std::function<const char*(const char*)>& lookup);

// Opens the history to add readings, making its folder, the file and the schema when there are
// none. Fails, naming the file, when it cannot be made or opened (saying why: the folder's
// permission, not SQLite's guess after it), is no regular file, is locked, is no SQLite
// database or a damaged one, holds other tables, has a newer schema or another one than this
// version makes (an extra table, view, trigger, index or column), or `stop` ended a wait.
base::Result<HistoryDb> OpenHistoryToWrite(const std::string& path, StopAsked stop = nullptr);

// Opens the history to read it: none when there is no history yet. Fails like
// OpenHistoryToWrite, and says so when the history is in WAL mode in a folder that may not be
// written (SQLite reads it with a file beside it).
base::Result<std::optional<HistoryDb>> OpenHistoryToRead(const std::string& path,
                                                         StopAsked stop = nullptr);

// Adds the readings in one transaction. A reading of the same office and currency at the same
// microsecond as a kept one is the same reading and is not added twice.
base::Result<void> StoreReadings(HistoryDb& history, std::span<const StoredReading> readings);

struct HistoryQuery {
  std::string Currency;
  std::vector<std::string> Offices;  // empty: every office
  int64_t Since = INT64_MIN;         // microseconds since 1970-01-01 UTC
  int64_t Before = INT64_MAX;        // read before this, in microseconds
};

// The times of the first and the last reading that the query asks for (its offices aside); none
// when there is none.
base::Result<std::optional<std::pair<int64_t, int64_t>>> StoredSpan(HistoryDb& history,
                                                                    const HistoryQuery& query);

// Calls `each` for the kept readings that the query asks for, oldest first (and by office at
// the same time); `each` returns false to stop. Fails, naming the file, at a row that this
// program never keeps: a quotation per other than a power of ten up to kMaxQuotedPer units
// (IsQuotedPer), or a time outside the years 0000 to 9999.
base::Result<void> ForEachStored(HistoryDb& history, const HistoryQuery& query,
                                 const std::function<bool(const StoredRow&)>& each);

}  // namespace ravo::rates
