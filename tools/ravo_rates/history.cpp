/*
 * Keeps the readings in an SQLite file: finds its path, opens it for writing or reading, stores
 * readings and walks through them in order of time. Both ways of opening go through Open and then
 * CheckSchema, which decides whether the file is new, usable or foreign; only the writing way
 * creates the folder, the file and the schema. Changes are made inside transactions, so other
 * processes see all of one or nothing. Error texts come from the connection's last failure, so
 * they are taken before anything else runs on it.
 */
#include "history.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "base/clip.h"

namespace ravo::rates {
namespace {

// Without a rowid the rows lie in the order of the primary key, so one currency from a given time
// on is a single stretch, already in the order that ForEachStored asks for. The key also allows
// one reading per currency, moment and office.
constexpr char kSchema[] =
    "CREATE TABLE reading ("
    " currency TEXT NOT NULL,"
    " read_at INTEGER NOT NULL,"  // microseconds since 1970-01-01 UTC
    " office TEXT NOT NULL,"
    " buy TEXT NOT NULL,"  // as quoted
    " sell TEXT NOT NULL,"
    " quoted_per INTEGER NOT NULL,"
    " buy_per_unit REAL,"  // NULL: no number
    " sell_per_unit REAL,"
    " PRIMARY KEY (currency, read_at, office)"
    ") WITHOUT ROWID";

struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The reason of the last failure on `db`: the system's, when a system call failed (a folder
// without permission), else SQLite's ("database is locked", "file is not a database").
std::string ReasonOf(sqlite3* db) {
  // SQLite leaves the handle null when it has no memory to make one.
  if (!db) return "out of memory";
  const int code = sqlite3_extended_errcode(db);
  const int system = sqlite3_system_errno(db);
  // The low byte of an extended code is its primary code: SQLITE_CANTOPEN_ISDIR is 526, and 526 &
  // 0xff is 14, SQLITE_CANTOPEN.
  if (system != 0 && (code & 0xff) == SQLITE_CANTOPEN)
    return std::generic_category().message(system);
  return sqlite3_errmsg(db);
}

base::Failure Failed(std::string_view doing, const std::string& path, sqlite3* db) {
  return base::NewFailure("cannot " + std::string(doing) + " the history " + path + ": " +
                          ReasonOf(db));
}

// Runs SQL without results.
bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // A null statement tells the caller of the failure; the reason stays with `db` for Failed.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
    return nullptr;
  return Statement(s);
}

// One integer that a query answers, or none when it fails.
// Whether the database holds a schema this program can use: fails for a newer one and for
// someone else's tables. `empty` tells the caller that there is no schema yet. The version and
// the tables are read in one statement, so from one moment: another watch may be making the
// schema just then.
base::Result<void> CheckSchema(sqlite3* db, const std::string& path, bool& empty) {
  Statement s = Prepare(db,
                        "SELECT (SELECT user_version FROM pragma_user_version), "
                        "(SELECT count(*) FROM sqlite_schema)");
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return {Failed("open", path, db)};
  const int64_t version = sqlite3_column_int64(s.get(), 0);
  const int64_t tables = sqlite3_column_int64(s.get(), 1);
  s.reset();
  if (version > kHistoryVersion)
    return {base::NewFailure("the history " + path + " has version " + std::to_string(version) +
                             ", newer than this ravo-rates knows (" +
                             std::to_string(kHistoryVersion) + "): use a newer ravo-rates")};
  // Version 0 is what SQLite gives a file whose version was never set. With 0 tables the file is
  // new; with 3 it belongs to something else and is refused, so that no schema is added to it.
  empty = version == 0 && tables == 0;
  if (version == 0 && tables != 0)
    return {base::NewFailure("the file " + path +
                             " is an SQLite database but no history of "
                             "ravo-rates: it holds other tables")};
  return {};
}

base::Result<HistoryDb> Open(const std::string& path, int flags, std::string_view doing) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // Takes ownership before the result is checked: SQLite usually hands out a handle even when
  // opening fails, and that one must be closed too. It is still open while Failed reads its
  // reason.
  HistoryDb h{std::unique_ptr<sqlite3, CloseDatabase>(raw), path};
  if (opened != SQLITE_OK) return {{}, Failed(doing, path, raw)};
  sqlite3_extended_result_codes(raw, 1);
  // A locked database is retried for up to this long before a call fails as busy.
  sqlite3_busy_timeout(raw, kHistoryBusyMs);
  return {std::move(h), std::nullopt};
}

// Parameters are numbered from 1, while the columns in TextAt and NumberAt are numbered from 0.
// SQLite copies the text during the call, so a view of a temporary will do.
void BindText(sqlite3_stmt* s, int at, std::string_view text) {
  sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindNumber(sqlite3_stmt* s, int at, const std::optional<double>& value) {
  if (value)
    sqlite3_bind_double(s, at, *value);
  else
    sqlite3_bind_null(s, at);
}

// The view points into SQLite's own memory and holds only until the statement steps on, is reset
// or is finalized. The text is fetched before its size, since fetching may convert the value and
// change the size.
std::string_view TextAt(sqlite3_stmt* s, int at) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, at)))
              : std::string_view();
}

std::optional<double> NumberAt(sqlite3_stmt* s, int at) {
  // Asked first because SQLite reads NULL as 0.0, which would pass for a price.
  if (sqlite3_column_type(s, at) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(s, at);
}

}  // namespace

void CloseDatabase::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

// The variables come through `lookup`. With no usable XDG_DATA_HOME and HOME=/home/u, the result
// is /home/u/.local/share/ravo/history.sqlite3; with no usable folder there is no path.
std::optional<std::string> HistoryPath(const std::function<const char*(const char*)>& lookup) {
  // Only absolute folders count: a relative one would name a different file in every folder
  // that the program is started from.
  auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
    const char* value = lookup(name);
    if (!value || !*value || !std::filesystem::path(value).is_absolute()) return std::nullopt;
    return std::filesystem::path(value);
  };
#if defined(_WIN32)
  const std::optional<std::filesystem::path> folder = absolute("LOCALAPPDATA");
#else
  std::optional<std::filesystem::path> folder = absolute("XDG_DATA_HOME");
  if (!folder) {
    folder = absolute("HOME");
    if (folder) *folder /= ".local/share";
  }
#endif
  if (!folder) return std::nullopt;
  return (*folder / "ravo" / "history.sqlite3").string();
}

base::Result<HistoryDb> OpenHistoryToWrite(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error)
    return {{},
            base::NewFailure("cannot make the folder " + folder.string() +
                             " for the history: " + error.message())};
  base::Result<HistoryDb> h = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "open");
  if (!h.Ok()) return h;
  sqlite3* db = h.Value.Db.get();
  bool empty = false;
  if (base::Result<void> schema = CheckSchema(db, path, empty); !schema.Ok())
    return {{}, std::move(schema.Error)};
  // WAL lets `history` read while a watch writes; FULL makes each commit reach the disk before
  // the readings are shown.
  if (empty && !Exec(db, "PRAGMA journal_mode=WAL")) return {{}, Failed("write", path, db)};
  if (!Exec(db, "PRAGMA synchronous=FULL")) return {{}, Failed("write", path, db)};
  if (!empty) return h;
  // Two watches may start at once: the second to take the lock finds the schema made.
  if (!Exec(db, "BEGIN IMMEDIATE")) return {{}, Failed("write", path, db)};
  // Looks again under the write lock and overwrites `empty`. If another process made the schema in
  // between, it is now false and the COMMIT below changes nothing.
  if (base::Result<void> again = CheckSchema(db, path, empty); !again.Ok()) {
    Exec(db, "ROLLBACK");
    return {{}, std::move(again.Error)};
  }
  // The version is set in the same transaction as the table, so nobody finds a table with version
  // 0 and takes the file for a foreign one.
  const std::string make =
      std::string(kSchema) + "; PRAGMA user_version=" + std::to_string(kHistoryVersion);
  if (empty && !Exec(db, make.c_str())) {
    // Taken before the ROLLBACK, which would replace the connection's last error.
    base::Failure failure = Failed("write", path, db);
    Exec(db, "ROLLBACK");
    return {{}, std::move(failure)};
  }
  if (!Exec(db, "COMMIT")) {
    base::Failure failure = Failed("write", path, db);
    Exec(db, "ROLLBACK");
    return {{}, std::move(failure)};
  }
  return h;
}

base::Result<std::optional<HistoryDb>> OpenHistoryToRead(const std::string& path) {
  std::error_code error;
  // No file is no failure: the result is a success without a database. If the check itself fails,
  // opening goes ahead and gives the reason.
  if (!std::filesystem::exists(path, error) && !error) return {std::nullopt, std::nullopt};
  // Read and write: a reader of a database in WAL mode takes part in its shared memory.
  base::Result<HistoryDb> h = Open(path, SQLITE_OPEN_READWRITE, "open");
  if (!h.Ok()) h = Open(path, SQLITE_OPEN_READONLY, "open");
  if (!h.Ok()) return {{}, std::move(h.Error)};
  bool empty = false;
  if (base::Result<void> schema = CheckSchema(h.Value.Db.get(), path, empty); !schema.Ok())
    return {{}, std::move(schema.Error)};
  // A database without a schema counts as no history, since there is no table to query.
  if (empty) return {std::nullopt, std::nullopt};
  return {std::move(h.Value), std::nullopt};
}

// Stores all the readings or, on a failure, none. BEGIN IMMEDIATE takes the write lock at the
// start, so the waiting for another writer happens there and not midway.
base::Result<void> StoreReadings(HistoryDb& history, std::span<const StoredReading> readings) {
  sqlite3* db = history.Db.get();
  if (!Exec(db, "BEGIN IMMEDIATE")) return {Failed("write", history.Path, db)};
  Statement insert =
      Prepare(db,
              "INSERT OR IGNORE INTO reading (currency, read_at, office, buy, sell, quoted_per, "
              "buy_per_unit, sell_per_unit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  bool ok = insert != nullptr;
  for (size_t i = 0; ok && i < readings.size(); ++i) {
    const StoredReading& r = readings[i];
    sqlite3_stmt* s = insert.get();
    BindText(s, 1, r.Currency);
    sqlite3_bind_int64(s, 2, r.ReadAt);
    BindText(s, 3, r.Office);
    BindText(s, 4, base::Clipped(r.Buy));
    BindText(s, 5, base::Clipped(r.Sell));
    sqlite3_bind_int(s, 6, r.QuotedPer);
    BindNumber(s, 7, r.BuyPerUnit);
    BindNumber(s, 8, r.SellPerUnit);
    // The reset readies the statement for the next reading. It leaves the old bindings in place,
    // so each round has to bind all eight.
    ok = sqlite3_step(s) == SQLITE_DONE && sqlite3_reset(s) == SQLITE_OK;
  }
  insert.reset();
  if (ok && Exec(db, "COMMIT")) return {};
  base::Failure failure = Failed("write", history.Path, db);
  Exec(db, "ROLLBACK");
  return {std::move(failure)};
}

// Calls `each` for every matching row, oldest first and by office within one moment. The texts in
// the row hold only during that call, so a caller that keeps them must copy them.
base::Result<void> ForEachStored(HistoryDb& history, const HistoryQuery& query,
                                 const std::function<bool(const StoredRow&)>& each) {
  sqlite3* db = history.Db.get();
  // Empty strings stand in for the unwanted texts, so the column numbers below fit both forms.
  std::string sql = query.Quoted ? "SELECT office, currency, read_at, buy, sell, quoted_per, "
                                   "buy_per_unit, sell_per_unit "
                                 : "SELECT office, currency, read_at, '', '', quoted_per, "
                                   "buy_per_unit, sell_per_unit ";
  sql += "FROM reading WHERE currency = ? AND read_at >= ?";
  if (!query.Offices.empty()) {
    // One placeholder per office: three give "IN (?, ?, ?)", bound below as parameters 3, 4 and 5,
    // after the currency and the time.
    sql += " AND office IN (?";
    for (size_t i = 1; i < query.Offices.size(); ++i) sql += ", ?";
    sql += ")";
  }
  sql += " ORDER BY read_at, office";
  Statement s = Prepare(db, sql);
  if (!s) return {Failed("read", history.Path, db)};
  BindText(s.get(), 1, query.Currency);
  sqlite3_bind_int64(s.get(), 2, query.Since);
  for (size_t i = 0; i < query.Offices.size(); ++i)
    BindText(s.get(), static_cast<int>(i) + 3, query.Offices[i]);
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
    StoredRow row;
    row.Office = TextAt(s.get(), 0);
    row.Currency = TextAt(s.get(), 1);
    row.ReadAt = sqlite3_column_int64(s.get(), 2);
    row.Buy = TextAt(s.get(), 3);
    row.Sell = TextAt(s.get(), 4);
    row.QuotedPer = sqlite3_column_int(s.get(), 5);
    row.BuyPerUnit = NumberAt(s.get(), 6);
    row.SellPerUnit = NumberAt(s.get(), 7);
    // Stopping early at the caller's wish is a success; the statement is finalized on the way out.
    if (!each(row)) return {};
  }
  // The loop also ends on an error, and only SQLITE_DONE means that all rows were seen.
  if (step != SQLITE_DONE) return {Failed("read", history.Path, db)};
  return {};
}

}  // namespace ravo::rates
