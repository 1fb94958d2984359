// The ravo-rates tool: its output, its exit statuses and its argument checks.
#include <gtest/gtest.h>

#include "support/http_server.h"
#include "support/process.h"
#include "support/raw_server.h"
#include "support/sample_pages.h"

namespace ravo::testing {
namespace {

struct ToolRun {
  int Status;
  std::string Output;  // standard output and error together
};

ToolRun RavoRates(const std::vector<std::string>& args) {
  const std::string dir = MakeTempDir("ravo-rates-");
  std::vector<std::string> argv{RAVO_RATES_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  ToolRun run{RunCommand(argv, dir + "/out"), ReadFile(dir + "/out")};
  RemoveTree(dir);
  return run;
}

TEST(RavoRates, PrintsRatesOrTheFailureOrUsage) {
  auto server = std::make_unique<httplib::Server>();
  server->Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kSupersamPage, "text/html");
  });
  server->set_keep_alive_timeout(1);
  auto running = StartHttpServer(std::move(server));
  const std::string url = BaseUrl(*running) + "/";
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";

  const struct {
    std::vector<std::string> Args;
    int Status;
    std::string OutputStart;
  } cases[] = {
      {{"supersam", "eur", "--url", url}, 0, "buy 4.2600\nsell 4.3100\n"},
      {{"supersam", "GBP", "--url", url}, 1, "currency GBP not found\n"},
      {{"tadek", "EUR", "--url", refused}, 1, "Error with fetching: Get \"" + refused + "\": "},
      {{"bank", "EUR"}, 2, "usage: "},
      {{"kwadrat"}, 2, "usage: "},
      {{"kwadrat", "EUR", "--site", url}, 2, "usage: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : ""));
    const ToolRun run = RavoRates(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Output.rfind(c.OutputStart, 0), 0u) << run.Output;
  }
  StopHttpServer(*running);
}

}  // namespace
}  // namespace ravo::testing
