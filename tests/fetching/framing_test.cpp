// A response is whole only when its framing says so. Over HTTP/2 that is END_STREAM: a stream
// reset before it leaves a page cut at any byte, a rate inside it included. Over TLS, a body
// delimited by the close is whole only when the close is a TLS close_notify, which nobody on
// the path can forge. Either failure means the response was not obtained: the fetch format.
// And frames that carry no page bytes, however fast they come, never keep a fetch past its
// deadline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "devkit/process.h"
#include "fetching/readers.h"
#include "support/h2_server.h"
#include "support/trusted_tls.h"

namespace ravo::testing {
namespace {

// A server certificate for 127.0.0.1, trusted before the first fetch.
const TrustedTls* const tls = AddTrustedTlsEnvironment("ravo-framing-");

std::string UrlOf(const RawServer& server) {
  return "https://127.0.0.1:" + std::to_string(server.Port) + "/tabela.htm";
}

// Holds the connection open until the client has gone, so that what ends the response is the
// frame the case sent, not the connection's end.
void AwaitClose(TlsLink& link) {
  while (DrainClient(link) && !link.Server.Stopping.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(Framing, AStreamResetBeforeItsEndIsNoResponse) {
  const std::string page = kKwadratPage;
  // Cut inside the sell rate: "4.3200" would be read as "4.3".
  const std::string cutInRate = page.substr(0, page.find("4.3200") + 3);
  const std::string noError(4, '\0');
  const struct {
    const char* What;
    std::string Body;
    bool Reset;      // RST_STREAM(NO_ERROR) after the body
    bool EndStream;  // the body's last frame ends the stream
    std::string Want;
  } cases[] = {
      {"cut inside a rate, then reset", cutInRate, true, false, ""},
      {"the whole page, then reset", page, true, false, ""},
      {"reset right after the headers", "", true, false, ""},
      {"the whole page, ended", page, false, true, "(no failure; rates 4.2500 / 4.3200)"},
      // A reset of a stream the server has ended asks the client to stop sending, nothing more.
      {"the whole page, ended, then reset", page, true, true,
       "(no failure; rates 4.2500 / 4.3200)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto server =
        StartH2Server(tls->Cert.CertFile, tls->Cert.KeyFile, [&](TlsLink& link, uint32_t stream) {
          if (!SendStatus200(link, stream)) return;
          if ((!c.Body.empty() || c.EndStream) && !SendBody(link, stream, c.Body, c.EndStream))
            return;
          if (c.Reset && !SendFrame(link, H2Frame::RstStream, 0, stream, noError)) return;
          AwaitClose(link);
        });
    const std::string url = UrlOf(*server);
    const std::string got = ErrorText(FetchEur(Kwadrat(), url));
    StopRawServer(*server);
    const std::string want = c.Want.empty()
                                 ? "error fetching rates: Get \"" + url +
                                       "\": the stream was reset before the end of the response"
                                 : c.Want;
    EXPECT_EQ(got, want);
  }
}

TEST(Framing, ABodyEndedByTheCloseNeedsTlsCloseNotify) {
  const std::string page = kKwadratPage;
  const struct {
    const char* What;
    std::string Body;
    bool CloseNotify;
    std::string Want;
  } cases[] = {
      {"the whole page, no close_notify", page, false, ""},
      {"cut inside a rate, no close_notify", page.substr(0, page.find("4.3200") + 3), false, ""},
      {"the whole page, close_notify", page, true, "(no failure; rates 4.2500 / 4.3200)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto server = StartTlsServer(tls->Cert.CertFile, tls->Cert.KeyFile, [&](TlsLink& link) {
      ReadTlsRequestHead(link);
      if (!SendTls(link, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" +
                             c.Body))
        return;
      if (c.CloseNotify) SSL_shutdown(link.Tls);
    });
    const std::string url = UrlOf(*server);
    const std::string got = ErrorText(FetchEur(Kwadrat(), url));
    StopRawServer(*server);
    const std::string want =
        c.Want.empty()
            ? "error fetching rates: Get \"" + url +
                  "\": the connection was closed without TLS close_notify before the end of the "
                  "response"
            : c.Want;
    EXPECT_EQ(got, want);
  }
}

// A deadline of 1 s, and floods that last 20 s: every fetch ends about at its deadline, or
// sooner, and no page is read out of the frames.
TEST(Floods, EveryFetchEndsByItsDeadlineWhateverFramesArrive) {
  const struct {
    const char* What;
    H2Flood Kind;
    const char* Prefix;  // the format: once the headers are in, the body could not be read
  } cases[] = {
      {"empty DATA frames", H2Flood::EmptyData, "error parsing HTML: "},
      {"PRIORITY frames", H2Flood::Priority, "error fetching rates: "},
      {"frames of an unknown type", H2Flood::UnknownType, "error fetching rates: "},
  };
  std::vector<std::unique_ptr<RawServer>> servers;
  std::vector<std::string> texts(std::size(cases));
  std::vector<base::Clock::duration> took(std::size(cases));
  std::vector<std::thread> fetches;
  for (size_t i = 0; i < std::size(cases); ++i) {
    servers.push_back(StartH2Flood(tls->Cert.CertFile, tls->Cert.KeyFile, cases[i].Kind,
                                   std::chrono::seconds(20)));
    fetches.emplace_back([&, i, url = UrlOf(*servers.back())] {
      const auto started = base::Clock::now();
      texts[i] = ErrorText(
          fetching_data::FetchRatesC3(base::NewDeadline(std::chrono::seconds(1)), url, "EUR"));
      took[i] = base::Clock::now() - started;
    });
  }
  for (std::thread& t : fetches) t.join();
  for (auto& s : servers) StopRawServer(*s);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    EXPECT_EQ(texts[i].rfind(cases[i].Prefix + ("Get \"" + UrlOf(*servers[i])) + "\": ", 0), 0u)
        << texts[i];
    EXPECT_LT(took[i], std::chrono::seconds(4));
  }
}

}  // namespace
}  // namespace ravo::testing
