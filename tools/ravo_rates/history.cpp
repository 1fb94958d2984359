#include "history.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/clip.h"
#include "base/user_folders.h"
#include "rate_rule.h"
#include "translate.h"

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

// The file that the last open on this thread refused for not being a regular file, or empty.
thread_local std::string tRefused;

#if !defined(_WIN32)

// SQLite's own open(), which CheckedOpen calls.
int (*gOpen)(const char*, int, int) = nullptr;

// Every file that SQLite's unix VFS opens goes through here (its "open" system call): the
// history and its -wal and -shm files, opened without waiting. One that is not a regular file
// (a pipe, a device or a socket at the path, or where a link leads) is refused on the very
// descriptor that SQLite would read, so there is no moment between a check and the open in
// which it could be swapped: a pipe would block the first read forever. The folder that SQLite
// opens to sync it and the randomness that it reads pass.
int CheckedOpen(const char* path, int flags, int mode) {
  const int fd = gOpen(path, flags | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return fd;
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (known && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ||
                (S_ISCHR(info.st_mode) && std::strcmp(path, "/dev/urandom") == 0))) {
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  tRefused = path;
  errno = EINVAL;
  return -1;
}

#endif

// Puts CheckedOpen in place of SQLite's open, once, before the first connection.
void CheckEveryOpen() {
  // No count of the memory that SQLite holds: it takes a lock of the whole library at every
  // allocation, which two connections reading at once (history --summary) would wait on.
  static const bool quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)quiet;
#if !defined(_WIN32)
  static const bool done = [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return false;
    gOpen = reinterpret_cast<int (*)(const char*, int, int)>(vfs->xGetSystemCall(vfs, "open"));
    if (!gOpen) return false;
    return vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(CheckedOpen)) ==
           SQLITE_OK;
  }();
  (void)done;
#endif
}

// The reason of the last failure on `db`: that a file was refused, or the system's, when a
// system call failed (a folder without permission), else SQLite's ("database is locked", "file
// is not a database").
std::string ReasonOf(sqlite3* db, const std::string& path) {
  if (!tRefused.empty()) {
    if (tRefused == path) return Tr("it is not a regular file");
    return Tr("{file} is not a regular file", {{"file", base::Clipped(tRefused)}});
  }
  if (!db) return Tr("out of memory");
  const int code = sqlite3_extended_errcode(db);
  const int system = sqlite3_system_errno(db);
  if (system != 0 && (code & 0xff) == SQLITE_CANTOPEN)
    return std::generic_category().message(system);
  return sqlite3_errmsg(db);
}

// `doing` is "open", "read" or "write".
base::Failure Failed(std::string_view doing, const std::string& path, sqlite3* db) {
  const char* format = doing == "write"  ? Tr("cannot write the history {file}: {why}")
                       : doing == "read" ? Tr("cannot read the history {file}: {why}")
                                         : Tr("cannot open the history {file}: {why}");
  return base::NewFailure(Filled(format, {{"file", path}, {"why", ReasonOf(db, path)}}));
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

// The view points into SQLite's own memory and holds only until the statement steps on, is reset
// or is finalized. The text is fetched before its size, since fetching may convert the value and
// change the size.
std::string_view TextAt(sqlite3_stmt* s, int at) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
  return text ? std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(s, at)))
              : std::string_view();
}

// A name from the file for a message: cut to a readable length.
std::string Named(std::string_view name) {
  std::string text = "\"";
  text.append(base::Clipped(name)).append("\"");
  return text;
}

base::Failure NotAsMade(const std::string& path, const std::string& why) {
  return base::NewFailure(Tr("the history {file} is not as this ravo-rates makes it: {why}",
                             {{"file", path}, {"why", why}}));
}

// Whether the database holds a schema this program can use: none yet (`empty` tells the caller
// so), or exactly the one of kHistoryVersion: the table `reading` as kSchema makes it, and
// nothing else (no other table, no view, no trigger, no index). Fails for a newer version, for
// one below 0, for someone else's tables and for any other schema. The version and the schema
// are read in one statement, so from one moment: another watch may be making the schema just
// then.
base::Result<void> CheckSchema(sqlite3* db, const std::string& path, bool& empty) {
  Statement s = Prepare(db,
                        "SELECT v.user_version, m.type, m.name, m.tbl_name, m.sql "
                        "FROM pragma_user_version AS v LEFT JOIN sqlite_schema AS m");
  if (!s) return {Failed("open", path, db)};
  int64_t version = 0;
  bool made = false;
  std::optional<base::Failure> odd;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
    version = sqlite3_column_int64(s.get(), 0);
    if (sqlite3_column_type(s.get(), 1) == SQLITE_NULL) continue;  // no schema at all
    const std::string_view type = TextAt(s.get(), 1), name = TextAt(s.get(), 2),
                           table = TextAt(s.get(), 3), sql = TextAt(s.get(), 4);
    if (type == "table" && name == "reading") {
      made = true;
      if (table != "reading" || sql != kSchema)
        odd = odd.value_or(NotAsMade(path, Tr("its table reading is not the one it makes")));
    } else if (!odd) {
      // TRANSLATORS: {type} is SQLite's word for what the file holds: table, view, index, trigger.
      odd = NotAsMade(path, Tr("it holds the {type} {name}",
                               {{"type", base::Clipped(type)}, {"name", Named(name)}}));
    }
  }
  const bool anything = made || odd;
  if (step != SQLITE_DONE) return {Failed("open", path, db)};
  s.reset();
  if (version > kHistoryVersion)
    return {
        base::NewFailure(Tr("the history {file} has version {version}, newer than this "
                            "ravo-rates knows ({known}): use a newer ravo-rates",
                            {{"file", path},
                             {"version", std::to_string(version)},
                             {"known", std::to_string(kHistoryVersion)}}))};
  if (version < 0)
    return {
        base::NewFailure(Tr("the file {file} is an SQLite database but no history of "
                            "ravo-rates: its user_version is {version}",
                            {{"file", path}, {"version", std::to_string(version)}}))};
  empty = version == 0 && !anything;
  if (version == 0 && anything)
    return {
        base::NewFailure(Tr("the file {file} is an SQLite database but no history of "
                            "ravo-rates: it holds other tables",
                            {{"file", path}}))};
  if (version == 0) return {};
  if (odd) return {std::move(*odd)};
  if (!made) return {NotAsMade(path, Tr("it has no table reading"))};
  return {};
}

// Asked by SQLite while another connection holds a lock that this one needs: it waits in short
// steps, up to kHistoryBusyMs in all, and gives up at once when the caller's stop is asked.
int WaitForLock(void* data, int count) {
  constexpr int kStepMs = 10;
  const auto* waits = static_cast<const HistoryWaits*>(data);
  if (waits->Stop && waits->Stop()) return 0;
  if (count * kStepMs >= kHistoryBusyMs) return 0;
  sqlite3_sleep(kStepMs);
  return waits->Stop && waits->Stop() ? 0 : 1;
}

// Asked by SQLite every so many steps of a statement: non-zero ends it (SQLITE_INTERRUPT).
int StopStatement(void* data) {
  const auto* waits = static_cast<const HistoryWaits*>(data);
  return waits->Stop && waits->Stop() ? 1 : 0;
}

base::Result<HistoryDb> Open(const std::string& path, int flags, std::string_view doing,
                             StopAsked stop) {
  CheckEveryOpen();
  tRefused.clear();
  HistoryDb h;
  h.Waits = std::make_unique<HistoryWaits>(HistoryWaits{stop});
  h.Path = path;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  h.Db.reset(raw);
  if (opened != SQLITE_OK) return {{}, Failed(doing, path, raw)};
  sqlite3_extended_result_codes(raw, 1);
  // As SQLite advises for a database file from elsewhere: no statement that can damage the file
  // on purpose, no function with side effects from the schema, neither triggers nor views run
  // (the schema check refuses them; this holds also for one planted after the check), cells
  // checked as they are read, no memory mapping of the file, and bounded texts.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, static_cast<int*>(nullptr));
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, static_cast<int*>(nullptr));
  sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, kHistoryMaxText);
  sqlite3_limit(raw, SQLITE_LIMIT_SQL_LENGTH, kHistoryMaxText);
  sqlite3_busy_handler(raw, WaitForLock, h.Waits.get());
  sqlite3_progress_handler(raw, 1000, StopStatement, h.Waits.get());
  if (!Exec(raw, "PRAGMA cell_size_check=ON; PRAGMA mmap_size=0"))
    return {{}, Failed(doing, path, raw)};
  return {std::move(h), std::nullopt};
}

// Whether this user may make files in `folder`.
bool FolderWritable(const std::filesystem::path& folder) {
#if defined(_WIN32)
  (void)folder;
  return true;
#else
  return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
#endif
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

}  // namespace

void CloseDatabase::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

std::optional<std::string> HistoryPath(const std::function<const char*(const char*)>& lookup) {
  const std::optional<std::filesystem::path> folder = base::UserFolder(base::kDataFolder, lookup);
  if (!folder) return std::nullopt;
  return (*folder / "ravo" / "history.sqlite3").string();
}

base::Result<HistoryDb> OpenHistoryToWrite(const std::string& path, StopAsked stop) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error)
    return {{},
            base::NewFailure(Tr("cannot make the folder {folder} for the history: {why}",
                                {{"folder", folder.string()}, {"why", error.message()}}))};
#if !defined(_WIN32)
  // Opened (and made) here first for the reason when it cannot be: SQLite tries again to read
  // the file after the write access fails, and then tells the second reason ("No such file or
  // directory" for a history that a folder without write permission could not make).
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0)
    return {
        {},
        base::NewFailure(Tr("cannot open the history {file}: {why}",
                            {{"file", path}, {"why", std::generic_category().message(errno)}}))};
  close(fd);
#endif
  base::Result<HistoryDb> h = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "open", stop);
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
  if (base::Result<void> again = CheckSchema(db, path, empty); !again.Ok()) {
    Exec(db, "ROLLBACK");
    return {{}, std::move(again.Error)};
  }
  const std::string make =
      std::string(kSchema) + "; PRAGMA user_version=" + std::to_string(kHistoryVersion);
  if (empty && !Exec(db, make.c_str())) {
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

base::Result<std::optional<HistoryDb>> OpenHistoryToRead(const std::string& path, StopAsked stop) {
  std::error_code error;
  if (!std::filesystem::exists(path, error) && !error) return {std::nullopt, std::nullopt};
  // Read and write: a reader of a database in WAL mode takes part in its shared memory.
  base::Result<HistoryDb> h = Open(path, SQLITE_OPEN_READWRITE, "open", stop);
  if (!h.Ok()) h = Open(path, SQLITE_OPEN_READONLY, "open", stop);
  if (!h.Ok()) return {{}, std::move(h.Error)};
  bool empty = false;
  if (base::Result<void> schema = CheckSchema(h.Value.Db.get(), path, empty); !schema.Ok()) {
    // SQLite reads a database in WAL mode with its shared memory in a file beside it, which it
    // cannot make in a folder that may not be written; it says "attempt to write a readonly
    // database" of a history that is only read.
    const int code = sqlite3_extended_errcode(h.Value.Db.get()) & 0xff;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if ((code == SQLITE_READONLY || code == SQLITE_CANTOPEN) && !FolderWritable(folder))
      return {{},
              base::NewFailure(Tr("cannot read the history {file}: its folder {folder} may not "
                                  "be written, and SQLite must make {file}-shm there to read a "
                                  "history in WAL mode",
                                  {{"file", path}, {"folder", folder.string()}}))};
    return {{}, std::move(schema.Error)};
  }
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

base::Result<std::optional<std::pair<int64_t, int64_t>>> StoredSpan(HistoryDb& history,
                                                                    const HistoryQuery& query) {
  sqlite3* db = history.Db.get();
  // Each end from the primary key's order: one step each, no reading in between visited.
  int64_t ends[2] = {0, 0};
  for (const bool last : {false, true}) {
    Statement s = Prepare(db, std::string("SELECT read_at FROM reading WHERE currency = ? AND "
                                          "read_at >= ? AND read_at < ? ORDER BY read_at ") +
                                  (last ? "DESC" : "ASC") + " LIMIT 1");
    if (!s) return {std::nullopt, Failed("read", history.Path, db)};
    BindText(s.get(), 1, query.Currency);
    sqlite3_bind_int64(s.get(), 2, query.Since);
    sqlite3_bind_int64(s.get(), 3, query.Before);
    const int step = sqlite3_step(s.get());
    if (step == SQLITE_DONE) return {std::nullopt, std::nullopt};
    if (step != SQLITE_ROW) return {std::nullopt, Failed("read", history.Path, db)};
    ends[last ? 1 : 0] = sqlite3_column_int64(s.get(), 0);
  }
  return {std::pair{ends[0], ends[1]}, std::nullopt};
}

base::Result<void> ForEachStored(HistoryDb& history, const HistoryQuery& query,
                                 const std::function<bool(const StoredRow&)>& each) {
  sqlite3* db = history.Db.get();
  std::string sql =
      "SELECT office, read_at, buy, sell, quoted_per FROM reading "
      "WHERE currency = ? AND read_at >= ? AND read_at < ?";
  if (!query.Offices.empty()) {
    sql += " AND office IN (?";
    for (size_t i = 1; i < query.Offices.size(); ++i) sql += ", ?";
    sql += ")";
  }
  sql += " ORDER BY read_at, office";
  Statement s = Prepare(db, sql);
  if (!s) return {Failed("read", history.Path, db)};
  BindText(s.get(), 1, query.Currency);
  sqlite3_bind_int64(s.get(), 2, query.Since);
  sqlite3_bind_int64(s.get(), 3, query.Before);
  for (size_t i = 0; i < query.Offices.size(); ++i)
    BindText(s.get(), static_cast<int>(i) + 4, query.Offices[i]);
  auto notKept = [&](const std::string& why) {
    return base::Result<void>{
        base::NewFailure(Tr("the history {file} holds a reading that ravo-rates never keeps: {why}",
                            {{"file", history.Path}, {"why", why}}))};
  };
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {
    StoredRow row;
    row.Office = TextAt(s.get(), 0);
    // The query's own: it asks for one currency (compared as SQLite compares texts: byte for
    // byte).
    row.Currency = query.Currency;
    row.ReadAt = sqlite3_column_int64(s.get(), 1);
    row.Buy = TextAt(s.get(), 2);
    row.Sell = TextAt(s.get(), 3);
    const int64_t per = sqlite3_column_int64(s.get(), 4);
    if (!IsQuotedPer(per))
      return notKept(Tr("its quotation is per {units} units", {{"units", std::to_string(per)}}));
    row.QuotedPer = static_cast<int>(per);
    if (row.ReadAt < kEarliestMicros || row.ReadAt > kLatestMicros)
      return notKept(
          Tr("its time ({micros} microseconds since 1970) is outside the years 0000 "
             "to 9999",
             {{"micros", std::to_string(row.ReadAt)}}));
    if (!each(row)) return {};
  }
  if (step != SQLITE_DONE) return {Failed("read", history.Path, db)};
  return {};
}

}  // namespace ravo::rates
