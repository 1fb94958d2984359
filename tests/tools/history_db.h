// A connection of a test's own to a history file, to plant in it what a hostile program or user
// would, and to look at what ravo-rates kept.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace ravo::testing {

struct Db {
  sqlite3* Handle = nullptr;
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &Handle); }
  ~Db() { sqlite3_close(Handle); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  bool Exec(const std::string& sql) {
    return sqlite3_exec(Handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The first column of every row of `sql`, as texts.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(Handle, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      return {"error: " + std::string(sqlite3_errmsg(Handle))};
    while (sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out.emplace_back(text ? text : "null");
    }
    sqlite3_finalize(s);
    return out;
  }
};

// The history's file in a data folder, as ravo-rates names it.
inline std::string HistoryIn(const std::string& dataHome) {
  return dataHome + "/ravo/history.sqlite3";
}

}  // namespace ravo::testing
