// The client against broken and hostile answers on loopback: header blocks cut short, bodies
// whose length cannot be known, redirects into the reserved .invalid domain, and passwords in
// the URLs that failure texts name.
#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "fetching/readers.h"
#include "ravo/fetching_data/http_client.h"
#include "support/raw_server.h"

// Every name that this process asks the system resolver for passes through here first, libcurl's
// lookups included: the test binary's own definition takes the place of the C library's.
namespace {
std::mutex lookupsMu;
std::vector<std::string> lookups;
}  // namespace

extern "C" int getaddrinfo(  // NOLINT(readability-identifier-naming): the C library's name
    const char* node, const char* service, const addrinfo* hints, addrinfo** found) {
  using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
  {
    std::lock_guard lock(lookupsMu);
    lookups.emplace_back(node ? node : "");
  }
  return real(node, service, hints, found);
}

namespace ravo::testing {
namespace {

std::vector<std::string> LookedUp() {
  std::lock_guard lock(lookupsMu);
  return lookups;
}

std::string UrlOf(const RawServer& s, const std::string& path = "/") {
  return "http://127.0.0.1:" + std::to_string(s.Port) + path;
}

// Answers every request with `answer(path, head)` and closes the connection after it.
using Answer = std::function<std::string(const std::string& path, const std::string& head)>;
std::unique_ptr<RawServer> StartAnswering(Answer answer) {
  return StartRawServer([answer = std::move(answer)](RawServer&, int fd) {
    const std::string head = ReadRequestHead(fd);
    const size_t from = head.find(' ') + 1;
    SendAll(fd, answer(head.substr(from, head.find(' ', from) - from), head));
  });
}

std::string Page(const std::string& headers, const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n" + headers + "\r\n" +
         body;
}

std::string Redirect(const std::string& to, int code = 302) {
  return "HTTP/1.1 " + std::to_string(code) + " Moved\r\nLocation: " + to +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// No response came: the header block never ended, or the body's length cannot be known. Each is
// the fetch failure naming the request, whatever the reader.
TEST(BrokenAnswers, FailToFetchWhenTheHeadersAreCutOrTheBodysLengthIsUnknowable) {
  const std::string page = kSupersamPage;
  const std::string length = std::to_string(page.size());
  const struct {
    const char* What;
    std::string Answer;
  } cases[] = {
      {"cut inside a header line", "HTTP/1.1 200 OK\r\nContent-Type: text/ht"},
      {"cut after the status line", "HTTP/1.1 200 OK\r\n"},
      {"cut before the blank line", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"},
      {"cut inside the blank line", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r"},
      {"final answer cut after an interim one",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Ty"},
      {"redirect cut before the blank line", "HTTP/1.1 302 Found\r\nLocation: /next\r\n"},
      {"two lengths, the first right",
       Page("Content-Length: " + length + "\r\nContent-Length: 5\r\n", page)},
      {"two lengths, the last right",
       Page("Content-Length: 5\r\nContent-Length: " + length + "\r\n", page)},
      {"two lengths in one header", Page("Content-Length: " + length + ", 5\r\n", page)},
      {"a length that is no number", Page("Content-Length: " + length + "x\r\n", page)},
  };
  for (const auto& c : cases) {
    auto server = StartAnswering([&](const std::string&, const std::string&) { return c.Answer; });
    const std::string url = UrlOf(*server);
    for (const ReaderCase& r : kReaders) {
      SCOPED_TRACE(std::string(c.What) + ", " + std::string(r.Office.Key));
      const auto got = FetchEur(r, url);
      const std::string prefix = std::string(r.FetchPrefix) + "Get \"" + url + "\": ";
      EXPECT_EQ(ErrorText(got).rfind(prefix, 0), 0u) << ErrorText(got);
      EXPECT_GT(ErrorText(got).size(), prefix.size()) << "no reason given";
      EXPECT_TRUE(got.Value.BuyRate.empty() && got.Value.SellRate.empty());
    }
    // The cut redirect is not followed.
    EXPECT_EQ(server->Accepted.load(), static_cast<int>(kReaders.size()));
    StopRawServer(*server);
  }
}

// What stays as it was: one length given twice, or a list of one value, is the page, and so is
// a body read to the close; a body shorter than its complete headers promise is the parse
// failure; a 304 has no body, whatever its headers say.
TEST(BrokenAnswers, ReadWellFramedPagesAndFailToParseBodiesCutShort) {
  const std::string page = kSupersamPage;
  const std::string length = std::to_string(page.size());
  const std::string rates = "(no failure; rates 4.2600 / 4.3100)";
  const struct {
    const char* What;
    std::string Answer;
    std::string Want;  // the start of the outcome's text, URL standing for the request's
  } cases[] = {
      {"one length twice",
       Page("Content-Length: " + length + "\r\ncontent-length:" + length + "\r\n", page), rates},
      {"one length listed twice", Page("Content-Length: " + length + " ,0" + length + "\r\n", page),
       rates},
      {"no length, read to the close", Page("", page), rates},
      {"body cut short", Page("Content-Length: 100000\r\n", page),
       "error parsing HTML: Get \"URL\": transfer closed"},
      // Beyond what libcurl can count: it would read to the close and take the cut body as a page.
      {"length past any count", Page("Content-Length: 99999999999999999999999\r\n", page),
       "error parsing HTML: Get \"URL\": response body larger than 16 MiB"},
      {"304 with lengths",
       "HTTP/1.1 304 Not Modified\r\nContent-Length: 99999999999\r\nContent-Length: 5\r\n\r\n",
       "currency EUR not found"},
  };
  for (const auto& c : cases) {
    auto server = StartAnswering([&](const std::string&, const std::string&) { return c.Answer; });
    const std::string url = UrlOf(*server);
    const auto got = FetchEur(Supersam(), url);
    StopRawServer(*server);
    std::string want = c.Want;
    if (const size_t at = want.find("URL"); at != std::string::npos) want.replace(at, 3, url);
    EXPECT_EQ(ErrorText(got).rfind(want, 0), 0u) << c.What << ": " << ErrorText(got);
  }
}

bool UnderInvalid(std::string name) {
  name = base::AsciiLowered(std::move(name));
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name == "invalid" || name.ends_with(".invalid");
}

// A redirect into the reserved domain is refused like a first request there, before any lookup.
TEST(BrokenAnswers, RefuseTheInvalidDomainOnEveryHopWithoutALookup) {
  const std::string refusal = "Could not resolve host: the reserved .invalid domain never resolves";
  const std::string unknown = "http://" + std::string(64, 'r') + ".test/";
  const struct {
    std::string Target;
    int Code;
  } cases[] = {
      {"http://kantor-tadek.invalid/", 302},
      {"https://Rates.INVALID./tabela.htm", 301},
      {"http://invalid:8080/", 303},
      {"http://a.b.invalid/x?y=1", 307},
      {"//kantor.invalid/", 308},  // relative to the scheme
  };
  for (const auto& c : cases) {
    auto server = StartAnswering([&](const std::string& path, const std::string&) {
      return path == "/" ? Redirect("/hop", 302) : Redirect(c.Target, c.Code);
    });
    for (const ReaderCase& r : kReaders) {
      SCOPED_TRACE(c.Target + ", " + std::string(r.Office.Key));
      const std::string target = c.Target.starts_with("//") ? "http:" + c.Target : c.Target;
      EXPECT_EQ(ErrorText(FetchEur(r, UrlOf(*server))),
                std::string(r.FetchPrefix) + "Get \"" + target + "\": " + refusal);
    }
    StopRawServer(*server);
  }
  // The first request of a chain too.
  EXPECT_EQ(ErrorText(FetchEur(Kwadrat(), "https://kantor-kwadrat.invalid/tabela.htm")),
            "error fetching rates: Get \"https://kantor-kwadrat.invalid/tabela.htm\": " + refusal);

  // A redirect to a name that may be looked up is looked up: the record sees libcurl's lookups.
  auto server =
      StartAnswering([&](const std::string&, const std::string&) { return Redirect(unknown); });
  const auto got = FetchEur(Supersam(), UrlOf(*server));
  StopRawServer(*server);
  EXPECT_EQ(ErrorText(got).rfind("error fetching rates: Get \"" + unknown + "\": ", 0), 0u)
      << ErrorText(got);

  const std::vector<std::string> names = LookedUp();
  EXPECT_NE(std::find(names.begin(), names.end(), std::string(64, 'r') + ".test"), names.end());
  for (const std::string& name : names) EXPECT_FALSE(UnderInvalid(name)) << name;
}

// A redirect to a scheme that the client does not speak names no host to refuse: libcurl fails
// it with its own reason, whatever the host.
TEST(BrokenAnswers, ARedirectToAnotherSchemeFailsWithLibcurlsReason) {
  auto server = StartAnswering(
      [&](const std::string&, const std::string&) { return Redirect("foo://kantor.invalid/"); });
  const auto got = FetchEur(Supersam(), UrlOf(*server));
  StopRawServer(*server);
  EXPECT_EQ(ErrorText(got),
            "error fetching rates: Get \"foo://kantor.invalid/\": Protocol \"foo\" not supported "
            "or disabled in libcurl");
}

// What a server sends lands in failure lines, which the window lays out on every frame and
// ravo-rates writes to a terminal: a URL there is cut to a few hundred bytes, and a header past
// libcurl's buffer is named as such, not as memory running out.
TEST(BrokenAnswers, LongUrlsAreCutAndAHugeHeaderIsNamed) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  const std::string longTarget = closed + std::string(99 * 1024, 'p');
  auto server = StartAnswering([&](const std::string& path, const std::string&) {
    if (path == "/huge-header")
      return Page("X-Filler: " + std::string(1 << 20, 'h') + "\r\n", kSupersamPage);
    return Redirect(longTarget);
  });
  const std::string cut = ErrorText(FetchEur(Supersam(), UrlOf(*server)));
  const std::string shown = "error fetching rates: Get \"" + closed;
  EXPECT_EQ(cut.rfind(shown, 0), 0u) << cut.substr(0, 200);
  EXPECT_NE(cut.find(std::string(300 - closed.size(), 'p') + "\xe2\x80\xa6\": "), std::string::npos)
      << cut.substr(0, 600);
  EXPECT_LT(cut.size(), 600u);

  EXPECT_EQ(ErrorText(FetchEur(Supersam(), UrlOf(*server, "/huge-header"))),
            "error fetching rates: Get \"" + UrlOf(*server, "/huge-header") +
                "\": the response's header is too large");
  StopRawServer(*server);
}

// Every failure text names the URL with its password hidden, the first request's and the ones
// reached by redirects, while the request itself still carries the credentials.
TEST(RedactedUrl, NoFailureTextShowsAPassword) {
  const std::string closed = std::to_string(ClosedPort());
  std::mutex mu;
  std::string authorization;
  auto server = StartAnswering([&](const std::string& path, const std::string& head) {
    if (path == "/auth") {
      std::lock_guard lock(mu);
      const size_t from = head.find("Authorization:");
      if (from != std::string::npos)
        authorization = head.substr(from, head.find('\r', from) - from);
      return Page("", kSupersamPage);
    }
    if (path == "/to-closed") return Redirect("http://u:secret@127.0.0.1:" + closed + "/");
    if (path == "/to-invalid") return Redirect("http://u:secret@kantor.invalid/");
    if (path == "/relative") return Redirect("/cut");
    if (path == "/cut") return std::string("HTTP/1.1 200 OK\r\nContent-Ty");
    if (path == "/short") return Page("Content-Length: 100\r\n", "abc");
    if (path.starts_with("/hop")) return Redirect(path + "x");
    return Page("", "");
  });
  const std::string at = "127.0.0.1:" + std::to_string(server->Port);
  const struct {
    std::string Url;
    std::string Named;  // the URL the failure must name, password hidden
  } cases[] = {
      {"http://user:secret@127.0.0.1:" + closed + "/", "http://user:***@127.0.0.1:" + closed + "/"},
      {"http://user:secret@kantor.invalid/", "http://user:***@kantor.invalid/"},
      {"http://user:secret@" + at + "/to-closed", "http://u:***@127.0.0.1:" + closed + "/"},
      {"http://" + at + "/to-invalid", "http://u:***@kantor.invalid/"},
      {"http://user:secret@" + at + "/relative", "http://user:***@" + at + "/cut"},
      {"http://user:secret@" + at + "/short", "http://user:***@" + at + "/short"},
      {"http://user:secret@" + at + "/hop", "http://user:***@" + at + "/hopxxxxxxxxx"},
      {"http://user:secret@[::1/", "http://user:***@[::1/"},
  };
  for (const auto& c : cases) {
    for (const ReaderCase& r : kReaders) {
      SCOPED_TRACE(c.Url + ", " + std::string(r.Office.Key));
      const std::string text = ErrorText(FetchEur(r, c.Url));
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
      EXPECT_NE(text.find("\"" + c.Named + "\": "), std::string::npos) << text;
    }
  }
  const auto sent = FetchEur(Supersam(), "http://user:secret@" + at + "/auth");
  StopRawServer(*server);
  EXPECT_TRUE(sent.Ok()) << ErrorText(sent);
  EXPECT_EQ(authorization, "Authorization: Basic dXNlcjpzZWNyZXQ=");  // user:secret
}

}  // namespace
}  // namespace ravo::testing
