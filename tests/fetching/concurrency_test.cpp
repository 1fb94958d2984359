// Reader calls on several threads at once share the one client; each gets its own result.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fetching/readers.h"
#include "support/http_server.h"

namespace ravo::testing {
namespace {

TEST(Concurrency, CallsOnTwoThreadsEachGetTheirOwnResult) {
  auto server = std::make_unique<httplib::Server>();
  for (const ReaderCase& r : kReaders) {
    server->Get(
        r.Path, [page = r.Page](const httplib::Request&,
                                httplib::Response& res) { res.set_content(page, "text/html"); });
  }
  server->set_keep_alive_timeout(1);  // stops sooner while the client holds a connection
  auto running = StartHttpServer(std::move(server));
  const std::string base = BaseUrl(*running);

  // Each thread calls its own reader a few times, so calls overlap and connections get reused.
  const ReaderCase* mine[2] = {&Tadek(), &Supersam()};
  std::vector<std::string> results[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      for (int call = 0; call < 3; ++call) {
        const auto got = FetchEur(*mine[i], base + mine[i]->Path);
        results[i].push_back(got.Ok() ? got.Value.BuyRate + " " + got.Value.SellRate
                                      : ErrorText(got));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  StopHttpServer(*running);

  for (int i = 0; i < 2; ++i) {
    const std::string expected = std::string(mine[i]->Buy) + " " + mine[i]->Sell;
    EXPECT_EQ(results[i], std::vector<std::string>(3, expected)) << mine[i]->Office.Key;
  }
}

}  // namespace
}  // namespace ravo::testing
