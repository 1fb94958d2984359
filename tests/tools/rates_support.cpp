/*
 * Runs the program named by RAVO_RATES_BIN in a temporary directory, feeds it rate pages from
 * local HTTP servers, and checks JSON against the fields that the man page documents. A one-shot
 * run gathers its output and cleans up by itself, while a started process keeps its directory
 * until Finish. The office server stands in for the first plain-http entry of kOffices, and
 * HostSettingFor builds the environment entry that points the program at it. On the checking side,
 * ManPageJsonFields turns the man page into an ordered field list, which SchemaMismatch compares
 * with an object.
 */
#include "tools/rates_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "pages/rate_page.h"
#include "ravo/fetching_data/pages.h"

namespace ravo::testing {

// The prefix goes before the binary in Argv, so a wrapper command can launch it. Output goes to
// files in the temporary directory, which are read back before the directory is removed.
ToolRun RavoRates(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::vector<std::string>& prefix, std::chrono::milliseconds limit) {
  const std::string dir = devkit::MakeTempDir("ravo-rates-");
  devkit::Launch launch;
  launch.Argv = prefix;
  launch.Env = {"XDG_CONFIG_HOME=" + dir, "XDG_DATA_HOME=" + dir + "/data"};
  launch.Unset = {"NO_COLOR"};
  launch.Out = devkit::Sink::File;
  launch.OutFile = dir + "/out";
  launch.Err = devkit::Sink::File;
  launch.ErrFile = dir + "/err";
  launch.Argv.push_back(RAVO_RATES_BIN);
  launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  // Braced initializers are evaluated left to right, so the run is over before either file is
  // read. An exit status of -1 means that RunToEnd gave no value.
  ToolRun run{devkit::RunToEnd(launch, limit).value_or(-1), devkit::ReadFile(dir + "/out"),
              devkit::ReadFile(dir + "/err")};
  devkit::RemoveTree(dir);
  return run;
}

// Standard output is a pipe, so the caller can read it while the process runs. The caller must
// pass the result to Finish, which ends the process and deletes its directory.
RatesProcess StartRavoRates(const std::vector<std::string>& args,
                            const std::vector<std::string>& env,
                            const std::vector<std::string>& prefix) {
  RatesProcess p;
  p.Dir = devkit::MakeTempDir("ravo-rates-watch-");
  devkit::Launch launch;
  launch.Argv = prefix;
  launch.Argv.push_back(RAVO_RATES_BIN);
  launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
  launch.Env = {"XDG_CONFIG_HOME=" + p.Dir, "XDG_DATA_HOME=" + p.Dir + "/data"};
  launch.Env.insert(launch.Env.end(), env.begin(), env.end());
  launch.Out = devkit::Sink::Pipe;
  launch.Err = devkit::Sink::File;
  launch.ErrFile = p.Dir + "/err";
  p.Proc = devkit::Start(launch);
  return p;
}

// Call this before Finish, which deletes the file.
std::string RatesProcess::Err() const {
  return devkit::ReadFile(Dir + "/err");
}

void Finish(RatesProcess& p) {
  // The process is stopped before its directory goes, so that it isn't still using files there.
  devkit::Stop(p.Proc, SIGKILL);
  devkit::RemoveTree(p.Dir);
}

std::unique_ptr<HttpServer> ServePage(std::string page) {
  auto server = std::make_unique<httplib::Server>();
  server->Get("/", [page = std::move(page)](const httplib::Request&, httplib::Response& res) {
    res.set_content(page, "text/html");
  });
  server->set_keep_alive_timeout(1);
  return StartHttpServer(std::move(server));
}

const utilities::OfficeFacts& PlainOffice() {
  // The local servers speak HTTP without TLS, so only an office with the http scheme can be
  // redirected to them.
  const auto plain =
      std::find_if(utilities::kOffices.begin(), utilities::kOffices.end(),
                   [](const utilities::OfficeFacts& o) { return o.Scheme == "http"; });
  if (plain == utilities::kOffices.end()) std::abort();
  return *plain;
}

std::string PlainOfficePage(const std::vector<demo::CurrencyRate>& rates) {
  const std::string page = demo::SupersamPage(rates);
  // The demo's layout must be the one that the plain office's rules read.
  for (const demo::CurrencyRate& r : rates) {
    // Each rate is read back by its code with a fresh ten-second deadline, and a failed read
    // aborts the test program. An empty list is not checked at all.
    const base::Result<utilities::ExchangeRates> check = fetching_data::ReadRatePage(
        PlainOffice().Page, page, base::Clock::now() + std::chrono::seconds(10), r.Code);
    if (!check.Ok()) std::abort();
  }
  return page;
}

// Buy and sell go into the page as given, with no read-back check, so a test can quote text that
// isn't a valid rate.
std::string PlainOfficePageQuoting(const std::string& currency, const std::string& buy,
                                   const std::string& sell) {
  const pages::RateRow rows[] = {{currency, "currency", buy, sell}};
  return pages::RatePage(*PlainOffice().Page.Layout, rows, pages::BarePage());
}

std::unique_ptr<OfficeServer> StartOfficeServer(std::function<std::string(int)> page) {
  auto s = std::make_unique<OfficeServer>();
  s->Page = std::move(page);
  auto server = std::make_unique<httplib::Server>();
  // The handler keeps a raw pointer, which stays valid when the unique_ptr is moved to the caller
  // because the object itself doesn't move.
  OfficeServer* office = s.get();
  server->Get("/", [office](const httplib::Request&, httplib::Response& res) {
    if (office->Hold) {
      ++office->Waiting;
      // A held request gives up after 3000 waits of 10 ms, about 30 seconds, and is then answered
      // normally. The wait happens outside Mu, so several requests can be held at once.
      for (int i = 0; i < 3000 && office->Hold; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      --office->Waiting;
    }
    std::string body;
    {
      // The lock lets one request at a time call Page and gives each its own number, starting at
      // 0.
      std::lock_guard lock(office->Mu);
      body = office->Page(office->Requests++);
    }
    res.set_content(body, "text/html");
  });
  server->set_keep_alive_timeout(1);
  s->Http = StartHttpServer(std::move(server));
  return s;
}

OfficeServer::~OfficeServer() {
  // Http is still null if the server was never started.
  if (Http) StopOfficeServer(*this);
}

void StopOfficeServer(OfficeServer& s) {
  // Hold is cleared first so that held handlers leave their loop at the next 10 ms check instead
  // of delaying the stop.
  s.Hold = false;
  StopHttpServer(*s.Http);
}

std::string HostSettingFor(const OfficeServer& s) {
  return std::string(PlainOffice().HostSetting) + "=127.0.0.1:" + std::to_string(s.Http->Port);
}

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::vector<JsonField> ManPageJsonFields() {
  // In the JSON section, each field is a tagged paragraph whose tag reads
  //   .BR name ", " name2 " (string or null)"
  std::vector<JsonField> fields;
  bool inSection = false, tag = false;
  for (const std::string& line : LinesOf(devkit::ReadFile(RAVO_MAN_PAGE))) {
    // Any other section heading ends the JSON section.
    if (line.starts_with(".SH")) inSection = line == ".SH JSON";
    if (!inSection) continue;
    if (line == ".TP") {
      tag = true;
      continue;
    }
    if (!tag) continue;
    // Only the line right after .TP can be a tag, so .BR lines in the description text are
    // ignored.
    tag = false;
    if (!line.starts_with(".BR ")) continue;
    std::vector<std::string> words;  // the macro's arguments, quoted or not
    // Starts at 4 to skip ".BR ". The tag .BR buy ", " sell " (string or null)" gives four words:
    // buy, the quoted comma, sell and the quoted type list.
    for (size_t at = 4; at < line.size();) {
      if (line[at] == ' ') {
        ++at;
      } else if (line[at] == '"') {
        const size_t end = line.find('"', at + 1);
        words.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
      } else {
        const size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
      }
    }
    if (words.empty()) continue;
    const std::string& last = words.back();
    const size_t open = last.find('('), close = last.find(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::vector<std::string> types;
    std::string spec = last.substr(open + 1, close - open - 1);
    // For "string or null", the first pass takes "string" and moves to 10, past the four
    // characters of " or ". The second takes "null" and moves to 18, beyond the length of 14,
    // which ends the loop.
    for (size_t at = 0; at <= spec.size();) {
      const size_t end = std::min(spec.find(" or ", at), spec.size());
      types.push_back(spec.substr(at, end - at));
      at = end + 4;
    }
    // The last word holds the types, so it is left out. All names in one tag share the same types.
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i] != ", ") fields.push_back({words[i], types});
  }
  return fields;
}

std::string JsonTypeOf(const nlohmann::ordered_json& value) {
  if (value.is_string()) return "string";
  if (value.is_number()) return "number";
  if (value.is_boolean()) return "boolean";
  if (value.is_null()) return "null";
  // Reached by objects and arrays, among others, which keep the library's own type name.
  return value.type_name();
}

// Returns an empty string on a match, otherwise a description of the first mismatch. Keys must
// follow the documented order in both modes; subset only allows documented fields to be absent.
// With fields a, b, c, the keys a, c pass as a subset but otherwise fail at c, where b belongs.
std::string SchemaMismatch(const nlohmann::ordered_json& object,
                           const std::vector<JsonField>& fields, bool subset) {
  if (!object.is_object()) return "not an object: " + object.dump();
  size_t next = 0;
  for (auto it = object.begin(); it != object.end(); ++it) {
    size_t found = next;
    while (found < fields.size() && fields[found].Name != it.key()) {
      if (!subset) return "\"" + it.key() + "\" where \"" + fields[found].Name + "\" belongs";
      ++found;
    }
    if (found == fields.size()) return "\"" + it.key() + "\" is not documented (or out of order)";
    const std::vector<std::string>& types = fields[found].Types;
    if (std::find(types.begin(), types.end(), JsonTypeOf(it.value())) == types.end())
      return "\"" + it.key() + "\" is a " + JsonTypeOf(it.value());
    // The search never goes back, so in subset mode a key that comes after a later field is
    // reported as out of order.
    next = found + 1;
  }
  if (!subset && next != fields.size()) return "\"" + fields[next].Name + "\" is missing";
  return "";
}

}  // namespace ravo::testing
