#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/offices.h"

namespace ravo::utilities {
namespace {

// The screen's table of office buttons joins the office table by the key: one button for each
// office and no button without an office, each with a click tracker of its own, and no two
// offices with one key or one address member.
TEST(OfficeButtons, EveryOfficeHasOneButtonAndEveryButtonAnOffice) {
  AppState s;
  std::map<std::string, int> buttons;
  std::map<const toolkit::ClickState*, std::string> trackers;
  for (const OfficeButton& b : kOfficeButtons) {
    ++buttons[std::string(b.Key)];
    EXPECT_NE(OfficeByKey(b.Key), nullptr) << "a button for no office: " << b.Key;
    EXPECT_FALSE(b.Label.empty()) << b.Key;
    EXPECT_TRUE(trackers.emplace(&b.Button(s), std::string(b.Key)).second)
        << b.Key << " shares its click tracker";
  }
  std::vector<std::string OfficeUrls::*> urls;
  for (const OfficeFacts& o : kOffices) {
    EXPECT_EQ(buttons[std::string(o.Key)], 1) << o.Key;
    EXPECT_EQ(OfficeByKey(o.Key), &o) << o.Key << " is not the only office with its key";
    EXPECT_EQ(std::count(urls.begin(), urls.end(), o.Url), 0) << o.Key << " shares an address";
    urls.push_back(o.Url);
    EXPECT_NE(o.Page.Layout, nullptr) << o.Key;
  }
  EXPECT_EQ(kOfficeButtons.size(), kOffices.size());
}

TEST(OfficeUrls, HostSettingsFillTheFixedSchemesAndPaths) {
  std::map<std::string, std::string> env = {{"RAVO_TADEK_HOST", "127.0.0.1:8443"},
                                            {"RAVO_KWADRAT_HOST", "kwadrat.example"},
                                            {"RAVO_SUPERSAM_HOST", "[::1]:8080"}};
  auto lookup = [&](const char* n) -> const char* {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  base::Result<OfficeUrls> r = BuildOfficeUrls(lookup);
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.TadekUrl, "https://127.0.0.1:8443");
  EXPECT_EQ(r.Value.KwadratUrl, "https://kwadrat.example/tabela.htm");
  EXPECT_EQ(r.Value.SupersamUrl, "http://[::1]:8080/");

  env.clear();
  r = BuildOfficeUrls(lookup);
  ASSERT_TRUE(r.Ok());
  for (const std::string& url : {r.Value.TadekUrl, r.Value.KwadratUrl, r.Value.SupersamUrl})
    EXPECT_NE(url.find(".invalid"), std::string::npos) << url << ": defaults are placeholders";

  env = {{"RAVO_KWADRAT_HOST", "evil.example/path?x"}};
  r = BuildOfficeUrls(lookup);
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text.rfind("RAVO_KWADRAT_HOST: ", 0), 0u) << r.Error->Text;
}

TEST(OfficeUrls, OnlyHostsWithAnOptionalPortAreValid) {
  struct Case {
    const char* Host;
    bool Valid;
  };
  const Case cases[] = {
      {"localhost", true},    {"kantor-tadek.pl", true},
      {"a.b.c:1", true},      {"127.0.0.1:65535", true},
      {"[::1]", true},        {"[fe80::1]:443", true},
      {"example.com.", true}, {"", false},
      {"a:0", false},         {"a:65536", false},
      {"a:", false},          {":80", false},
      {"-a.com", false},      {"a-.com", false},
      {"a..com", false},      {"a b", false},
      {"a/b", false},         {"user@host", false},
      {"host:80:90", false},  {"[::1", false},
      {"[zz::1]", false},     {"http://host", false},
      {"host#frag", false},   {"a\n.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidHostPort(c.Host), c.Valid) << '"' << c.Host << '"';
}

// libcurl's URL parser, asked whether "http://HOST/" has exactly this host and port, would take
// names that no name server holds and port 0, and would rewrite numeric forms of an address and
// ports with leading zeros. The settings keep the stricter rule of names and the text as written.
TEST(OfficeUrls, HostRulesStricterThanAUrlParser) {
  const std::string longLabel = std::string(64, 'a') + ".com";
  std::string longName;
  for (int i = 0; i < 5; ++i) longName += std::string(60, 'b') + ".";
  const struct {
    std::string Host;
    bool Valid;
  } cases[] = {
      {"a_b", false}, {"\xc3\xa4.de", false}, {longLabel, false}, {longName, false},
      {".a", false},  {"[::1]:0", false},     {"127.1", true},    {"a:00080", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidHostPort(c.Host), c.Valid) << '"' << c.Host << '"';
}

}  // namespace
}  // namespace ravo::utilities
