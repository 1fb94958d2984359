// The client's own limit on one exchange (kExchangeLimit), which also caps the Kwadrat reader's
// 60 s deadline: before the response headers it gives the fetch failure, after them the parse
// failure. The slow cases run side by side so the test takes about one limit in all.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/clock.h"
#include "fetching/readers.h"
#include "support/raw_server.h"

namespace ravo::testing {
namespace {

using std::chrono::seconds;

struct Outcome {
  std::string Text;
  base::Clock::duration Took{};
};

TEST(TimeBound, EndsEveryReaderAboutTenSecondsIn) {
  // Accepts, reads the request and never answers.
  auto silent = StartRawServer([](RawServer& s, int fd) {
    ReadRequestHead(fd);
    WaitWhileRunning(s, seconds(90));
  });
  // Answers with headers and the start of the body, then stalls.
  auto stalling = StartRawServer([](RawServer& s, int fd) {
    ReadRequestHead(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4000\r\n\r\n<html>");
    WaitWhileRunning(s, seconds(90));
  });
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent->Port) + "/";
  const std::string stallingUrl = "http://127.0.0.1:" + std::to_string(stalling->Port) + "/";

  struct Case {
    const ReaderCase& Reader;
    std::string Url;
    std::string Prefix;
  };
  std::vector<Case> cases;
  for (const ReaderCase& r : kReaders)
    cases.push_back({r, silentUrl, std::string(r.FetchPrefix) + "Get \"" + silentUrl + "\": "});
  cases.push_back({Kwadrat(), stallingUrl,
                   std::string(Kwadrat().ParsePrefix) + "Get \"" + stallingUrl + "\": "});

  std::vector<Outcome> outcomes(cases.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < cases.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto started = base::Clock::now();
      outcomes[i].Text = ErrorText(FetchEur(cases[i].Reader, cases[i].Url));
      outcomes[i].Took = base::Clock::now() - started;
    });
  }
  for (std::thread& t : threads) t.join();
  StopRawServer(*silent);
  StopRawServer(*stalling);

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].Reader.Office.Key) + " " + cases[i].Url);
    EXPECT_EQ(outcomes[i].Text.rfind(cases[i].Prefix, 0), 0u) << outcomes[i].Text;
    // The limit ended it, not the 60 s deadline, and not before the limit.
    EXPECT_GE(outcomes[i].Took, std::chrono::milliseconds(9500));
    EXPECT_LT(outcomes[i].Took, seconds(30));
  }
}

TEST(TimeBound, EndsAtTheCallersDeadlineWhenThatComesFirst) {
  auto silent = StartRawServer([](RawServer& s, int fd) {
    ReadRequestHead(fd);
    WaitWhileRunning(s, seconds(30));
  });
  const std::string url = "http://127.0.0.1:" + std::to_string(silent->Port) + "/";
  const auto started = base::Clock::now();
  const auto got =
      fetching_data::FetchRatesC3(base::NewDeadline(std::chrono::milliseconds(300)), url, "EUR");
  const auto took = base::Clock::now() - started;
  StopRawServer(*silent);
  EXPECT_EQ(ErrorText(got).rfind("error fetching rates: Get \"" + url + "\": ", 0), 0u)
      << ErrorText(got);
  EXPECT_LT(took, seconds(5));
}

}  // namespace
}  // namespace ravo::testing
