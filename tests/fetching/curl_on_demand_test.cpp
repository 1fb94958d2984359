// The readers in a program that loads libcurl at its first fetch, as the window program does
// (curl_on_demand.cpp): nothing of libcurl is loaded before the first fetch, every call reaches
// libcurl after it, and where libcurl cannot be loaded each fetch fails with the reason.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "devkit/process.h"
#include "fetching/readers.h"
#include "support/http_server.h"

namespace ravo::testing {
namespace {

// Set in the copy of this test that runs where libcurl cannot be loaded.
constexpr char kMissingRun[] = "RAVO_TEST_LIBCURL_MISSING";

bool LibcurlLoaded() {
  void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

std::unique_ptr<HttpServer> PageServer() {
  auto s = std::make_unique<httplib::Server>();
  for (const ReaderCase& r : kReaders) {
    s->Get(
        r.Path, [page = r.Page](const httplib::Request&,
                                httplib::Response& res) { res.set_content(page, "text/html"); });
  }
  s->Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(Kwadrat().Path, 302);
  });
  s->set_keep_alive_timeout(1);
  return StartHttpServer(std::move(s));
}

TEST(CurlOnDemand, LoadsLibcurlAtTheFirstFetchAndReadsThroughIt) {
  if (std::getenv(kMissingRun)) GTEST_SKIP() << "libcurl is kept away in this run";
  EXPECT_FALSE(LibcurlLoaded()) << "libcurl was loaded before the first fetch";
  auto server = PageServer();
  for (const ReaderCase& r : kReaders) {
    SCOPED_TRACE(r.Office.Key);
    const auto got = FetchEur(r, BaseUrl(*server) + r.Path);
    ASSERT_TRUE(got.Ok()) << ErrorText(got);
    EXPECT_EQ(got.Value.BuyRate, r.Buy);
    EXPECT_EQ(got.Value.SellRate, r.Sell);
  }
  // A redirect: the client reads the status and the target back from libcurl.
  const auto moved = FetchEur(Kwadrat(), BaseUrl(*server) + "/moved");
  EXPECT_EQ(moved.Value.BuyRate, Kwadrat().Buy) << ErrorText(moved);
  EXPECT_TRUE(LibcurlLoaded());
  StopHttpServer(*server);
}

// Runs the next test in a copy of this program whose library path holds a libcurl.so.4 that is
// not a library, so that loading libcurl fails there.
TEST(CurlOnDemand, FetchesFailCleanlyWhereLibcurlCannotBeLoaded) {
  if (std::getenv(kMissingRun)) GTEST_SKIP() << "this is the copy";
  const std::string dir = devkit::MakeTempDir("ravo-no-libcurl-");
  devkit::WriteFile(dir + "/libcurl.so.4", "not a library\n");
  const std::string output = dir + "/output.txt";
  const int status = devkit::RunCommand(
      {"/usr/bin/env", "LD_LIBRARY_PATH=" + dir, std::string(kMissingRun) + "=1",
       std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=CurlMissing.*"},
      output);
  const std::string log = devkit::ReadFile(output);
  devkit::RemoveTree(dir);
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

TEST(CurlMissing, EachReaderFailsToFetchWithTheReasonAndTheNextCallToo) {
  if (!std::getenv(kMissingRun)) GTEST_SKIP() << "runs in the copy started by the test above";
  auto server = PageServer();
  for (int call = 0; call < 2; ++call) {
    for (const ReaderCase& r : kReaders) {
      SCOPED_TRACE(std::string(r.Office.Key) + ", call " + std::to_string(call));
      const std::string url = BaseUrl(*server) + r.Path;
      const auto got = FetchEur(r, url);
      ASSERT_FALSE(got.Ok());
      const std::string prefix = std::string(r.FetchPrefix) + "Get \"" + url + "\": ";
      EXPECT_EQ(got.Error->Text.rfind(prefix + "libcurl cannot be loaded: ", 0), 0u)
          << got.Error->Text;
      EXPECT_NE(got.Error->Text.find("libcurl.so.4"), std::string::npos) << got.Error->Text;
      EXPECT_TRUE(got.Value.BuyRate.empty() && got.Value.SellRate.empty());
    }
  }
  EXPECT_FALSE(LibcurlLoaded());
  StopHttpServer(*server);
}

}  // namespace
}  // namespace ravo::testing
