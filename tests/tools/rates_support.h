// ravo-rates run as a program for the tests: to its end, or as a watch whose lines are read as
// they come; and an office on loopback whose page the test sets between requests.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "pages.h"
#include "ravo/utilities/office_table.h"
#include "support/http_server.h"

namespace ravo::testing {

struct ToolRun {
  int Status;
  std::string Out;  // standard output
  std::string Err;  // standard error
};

// Runs ravo-rates with `args`, and with `env` ("NAME=value") added to its environment. Unless
// `env` sets them, XDG_CONFIG_HOME and XDG_DATA_HOME name empty folders: no settings file or
// history of the machine's. `prefix` runs it (as another user, for one).
// A run that did not end within `limit` is killed, and its status is -1.
ToolRun RavoRates(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::vector<std::string>& prefix = {},
                  std::chrono::milliseconds limit = std::chrono::minutes(5));

// ravo-rates started with its standard output on a pipe (ReadLine) and its standard error in a
// file, for a watch; `prefix` runs it.
struct RatesProcess {
  devkit::Process Proc;
  std::string Dir;  // its folder, which holds the error file
  std::string Err() const;
};
RatesProcess StartRavoRates(const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            const std::vector<std::string>& prefix = {});
void Finish(RatesProcess& p);

// A loopback server that answers every GET of "/" with `page`.
std::unique_ptr<HttpServer> ServePage(std::string page);

// The office that a plain loopback server stands in for: the table's one office read over
// plain http.
const utilities::OfficeFacts& PlainOffice();

// A page in the plain office's layout that quotes these rates per unit (as texts with four
// decimals).
std::string PlainOfficePage(const std::vector<demo::CurrencyRate>& rates);

// A page in the plain office's layout that quotes `currency` with these texts as they stand.
std::string PlainOfficePageQuoting(const std::string& currency, const std::string& buy,
                                   const std::string& sell);

// The plain office on loopback: each request's page comes from `Page`, called with the request's
// number (0 for the first) under a lock; `Requests` counts the answered ones. While `Hold` is
// set, a request waits (up to 30 s) until it is cleared.
struct OfficeServer {
  std::function<std::string(int)> Page;
  std::mutex Mu;
  int Requests = 0;
  std::atomic<bool> Hold{false};
  std::atomic<int> Waiting{0};  // requests being held
  std::unique_ptr<HttpServer> Http;
  ~OfficeServer();
};
std::unique_ptr<OfficeServer> StartOfficeServer(std::function<std::string(int)> page);
void StopOfficeServer(OfficeServer& s);
// The setting that points ravo-rates at it: "RAVO_..._HOST=127.0.0.1:PORT".
std::string HostSettingFor(const OfficeServer& s);

// The text's lines, without their line ends; a last line without one is kept as it is.
std::vector<std::string> LinesOf(const std::string& text);

// The fields of a JSON object as the manual page documents them, in its order: the name and the
// JSON types that its value may have ("string", "number", "boolean", "null").
struct JsonField {
  std::string Name;
  std::vector<std::string> Types;
};
std::vector<JsonField> ManPageJsonFields();

// The JSON type of a value, as the manual page names it.
std::string JsonTypeOf(const nlohmann::ordered_json& value);

// Whether `object` has the documented fields, each with a documented type: all of them in their
// order, or (`subset`) some of them. The first difference, or empty.
std::string SchemaMismatch(const nlohmann::ordered_json& object,
                           const std::vector<JsonField>& fields, bool subset = false);

}  // namespace ravo::testing
