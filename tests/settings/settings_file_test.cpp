// The settings file: where it is, how it is read, what its lines may hold, and how its settings
// meet the environment's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/clip.h"
#include "devkit/process.h"
#include "ravo/utilities/ca_file.h"
#include "ravo/utilities/offices.h"
#include "ravo/utilities/settings_file.h"
#include "support/setting_names.h"

namespace ravo::utilities {
namespace {

using Environment = std::map<std::string, std::string>;
using ravo::testing::SettingsList;

SettingLookup LookupIn(const Environment& env) {
  return [&env](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
}

TEST(SettingsFile, AcceptedLines) {
  const struct {
    const char* Name;
    std::string Text;
    FileSettings Want;
  } cases[] = {
      {"empty", "", {}},
      {"comments and blank lines only", "# a comment\n\n   \t\n  # indented comment\n", {}},
      {"the three, no line end at the end",
       "RAVO_TADEK_HOST=127.0.0.1:8443\nRAVO_KWADRAT_HOST=kwadrat.example\n"
       "RAVO_SUPERSAM_HOST=[::1]:8080",
       {{"RAVO_TADEK_HOST", "127.0.0.1:8443"},
        {"RAVO_KWADRAT_HOST", "kwadrat.example"},
        {"RAVO_SUPERSAM_HOST", "[::1]:8080"}}},
      {"blanks around the name, the '=' and the value",
       "  RAVO_TADEK_HOST \t=\t tadek.example  \n",
       {{"RAVO_TADEK_HOST", "tadek.example"}}},
      {"CR LF line ends and a byte order mark",
       "\xEF\xBB\xBF# made on Windows\r\nRAVO_KWADRAT_HOST=kwadrat.example\r\n\r\n",
       {{"RAVO_KWADRAT_HOST", "kwadrat.example"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const base::Result<FileSettings> r = ParseSettingsFile(c.Text, "/h/offices.conf");
    ASSERT_TRUE(r.Ok()) << r.Error->Text;
    EXPECT_EQ(r.Value, c.Want);
  }
}

TEST(SettingsFile, ABadLineIsNamedWithTheFile) {
  const std::string f = "/home/ola/.config/ravo/offices.conf";
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {"# hosts\nRAVO_TADEK_HOST tadek.example\n",
       f + ":2: expected NAME=VALUE, a comment starting with # or a blank line"},
      {"\n\nRAVO_TADEK=tadek.example\n",
       f + ":3: unknown setting \"RAVO_TADEK\" (the settings are " + SettingsList() + ")"},
      {"ravo_tadek_host=tadek.example\n",
       f + ":1: unknown setting \"ravo_tadek_host\" (the settings are " + SettingsList() + ")"},
      {"=tadek.example\n",
       f + ":1: unknown setting \"\" (the settings are " + SettingsList() + ")"},
      {"RAVO_TADEK_HOST=a.example\r\n# again\r\nRAVO_TADEK_HOST=a.example\r\n",
       f + ":3: RAVO_TADEK_HOST is given twice, first on line 1"},
      {"RAVO_SUPERSAM_HOST=\n",
       f + ":1: RAVO_SUPERSAM_HOST has no value (leave the line out for the built-in "
           "placeholder)"},
      {"RAVO_KWADRAT_HOST=https://kwadrat.example/\n",
       f + ":1: RAVO_KWADRAT_HOST: \"https://kwadrat.example/\" is not a host name or address "
           "with an optional port"},
      {"RAVO_KWADRAT_HOST=\"kwadrat.example\"\n",
       f + ":1: RAVO_KWADRAT_HOST: \"\"kwadrat.example\"\" is not a host name or address with "
           "an optional port"},
      {"RAVO_KWADRAT_HOST=kwadrat.example # the shop\n",
       f + ":1: RAVO_KWADRAT_HOST: \"kwadrat.example # the shop\" is not a host name or "
           "address with an optional port"},
      {"RAVO_TADEK_HOST=a.example\nRAVO_KWADRAT_HOST=b.example:99999\n",
       f + ":2: RAVO_KWADRAT_HOST: \"b.example:99999\" is not a host name or address with an "
           "optional port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const base::Result<FileSettings> r = ParseSettingsFile(c.Text, f);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error->Text, c.Error);
  }
}

// A value, name or file name from outside is echoed with a password hidden, cut to a readable
// length and with its controls escaped, from the file and from the environment alike.
TEST(SettingsFile, EchoedTextsAreRedactedCutAndEscaped) {
  const std::string notAHost = "\" is not a host name or address with an optional port";
  const std::string cut(base::kShownTextBytes, 'a');
  std::string escapes;
  for (size_t i = 0; i < base::kShownTextBytes; ++i) escapes += "\\x1b";
  const struct {
    std::string Value, Shown;
  } cases[] = {
      {"alice:Pa55word@127.0.0.1:1", "alice:***@127.0.0.1:1"},
      {"http://bob:s3cret@tadek.example/", "http://bob:***@tadek.example/"},
      {"a:p@ss@tadek.example", "a:***@tadek.example"},
      {"bob@tadek.example", "bob@tadek.example"},
      // Hidden before it is cut: the '@' lies far beyond the cut.
      {"u:" + std::string(1000, 'p') + "@h", "u:***@h"},
      {"\x1b]0;title\x07\x1b[2J\xe2\x80\xae", "\\x1b]0;title\\x07\\x1b[2J\\u202e"},
      {std::string(10'000, 'a'), cut + "\xe2\x80\xa6"},
      {std::string(10'000, '\x1b'), escapes + "\xe2\x80\xa6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    const std::string want = "RAVO_TADEK_HOST: \"" + c.Shown + notAHost;
    const base::Result<FileSettings> file =
        ParseSettingsFile("RAVO_TADEK_HOST=" + c.Value + "\n", "/h/offices.conf");
    ASSERT_FALSE(file.Ok());
    EXPECT_EQ(file.Error->Text, "/h/offices.conf:1: " + want);
    const base::Result<OfficeUrls> env = BuildOfficeUrls(LookupIn({{"RAVO_TADEK_HOST", c.Value}}));
    ASSERT_FALSE(env.Ok());
    EXPECT_EQ(env.Error->Text, want);
  }

  // An international name is told how to write it: in its ASCII form. A value that no letters
  // can mend (controls, a bidirectional override) is not.
  for (const std::string& host :
       {std::string("kant\xc3\xb3r.example"), std::string("kant\xc3\xb3r.example:8443"),
        std::string("\xe5\x8f\xb0\xe5\x8c\x97.example")}) {
    SCOPED_TRACE(host);
    const base::Result<OfficeUrls> idn = BuildOfficeUrls(LookupIn({{"RAVO_TADEK_HOST", host}}));
    ASSERT_FALSE(idn.Ok());
    EXPECT_EQ(idn.Error->Text,
              "RAVO_TADEK_HOST: \"" + host + notAHost +
                  "; write an international name in its ASCII form, punycode (each label with "
                  "letters beyond ASCII as \"xn--...\")");
  }
  for (const std::string& host :
       {std::string("kant\xe2\x80\xaer.example"), std::string("kant\xc3\xb3r example"),
        std::string("\xff.example")}) {
    const base::Result<OfficeUrls> bad = BuildOfficeUrls(LookupIn({{"RAVO_TADEK_HOST", host}}));
    ASSERT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error->Text.find("punycode"), std::string::npos) << bad.Error->Text;
  }

  using namespace std::string_view_literals;
  const base::Result<FileSettings> r =
      ParseSettingsFile("RAVO_\x1b[2J\0=x\n"sv, "/h/\x1b]0;t\x07/offices.conf");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text.rfind(
                "/h/\\x1b]0;t\\x07/offices.conf:1: unknown setting \"RAVO_\\x1b[2J\\x00\" (", 0),
            0u)
      << r.Error->Text;
}

TEST(SettingsFile, PathFollowsTheXdgRules) {
  const struct {
    Environment Env;
    std::optional<std::string> Want;
  } cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/conf"}, {"HOME", "/home/ola"}}, "/x/conf/ravo/offices.conf"},
      {{{"XDG_CONFIG_HOME", "/x/conf/"}}, "/x/conf/ravo/offices.conf"},
      {{{"HOME", "/home/ola"}}, "/home/ola/.config/ravo/offices.conf"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/ola"}}, "/home/ola/.config/ravo/offices.conf"},
      {{{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/home/ola"}}, "/home/ola/.config/ravo/offices.conf"},
      {{{"XDG_CONFIG_HOME", "conf"}}, std::nullopt},
      {{}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
      {{{"HOME", "ola"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.Env) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(SettingsFilePath(LookupIn(c.Env)), c.Want);
  }
}

struct SettingsFolder : ::testing::Test {
  std::string Dir = devkit::MakeTempDir("ravo-settings-");
  std::string File = Dir + "/ravo/offices.conf";
  Environment Env{{"XDG_CONFIG_HOME", Dir}};
  void TearDown() override { devkit::RemoveTree(Dir); }
  void Write(const std::string& text) {
    std::filesystem::create_directories(Dir + "/ravo");
    devkit::WriteFile(File, text);
  }
};

TEST_F(SettingsFolder, ReadsTheFileOrNothingAndNamesWhatCannotBeRead) {
  base::Result<std::optional<std::string>> r = ReadSettingsFile(File);
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_FALSE(r.Value) << "no file, no folder";

  Write("RAVO_TADEK_HOST=a.example\n");
  r = ReadSettingsFile(File);
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value, "RAVO_TADEK_HOST=a.example\n");

  r = ReadSettingsFile(File + "/below-a-file");
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_FALSE(r.Value);

  std::filesystem::remove(File);
  std::filesystem::create_directory(File);
  r = ReadSettingsFile(File);
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, File + ": cannot read the settings file: it is a directory");

  r = ReadSettingsFile("/dev/null");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, "/dev/null: cannot read the settings file: it is not a regular file");

  // Without the permission to read it (root may read anything: the programs' tests run as
  // another user there).
  if (geteuid() != 0) {
    std::filesystem::remove(File);
    Write("RAVO_TADEK_HOST=a.example\n");
    chmod(File.c_str(), 0);
    r = ReadSettingsFile(File);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.Error->Text, File + ": cannot read the settings file: Permission denied");
  }
}

// The file is refused unread beyond its limit, a sparse gigabyte as fast as a byte too many.
TEST_F(SettingsFolder, AFileOverTheLimitIsRefused) {
  std::string full = "RAVO_TADEK_HOST=a.example\n";
  full.resize(kMaxSettingsFileBytes - 1, '#');
  full += '\n';
  Write(full);
  base::Result<std::optional<std::string>> r = ReadSettingsFile(File);
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value, full);

  const std::string refusal = File + ": cannot read the settings file: it is larger than 64 KiB";
  Write(full + "#");
  r = ReadSettingsFile(File);
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, refusal);

  std::filesystem::resize_file(File, std::uintmax_t{1} << 30);
  r = ReadSettingsFile(File);
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, refusal);
}

// RAVO_CA_FILE names a PEM file: checked at start in the file (with its line) and in the
// environment, which wins.
TEST_F(SettingsFolder, TheCaFileIsCheckedWhereverItIsSet) {
  const std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  const std::string good = Dir + "/ca.pem", other = Dir + "/other.pem";
  devkit::WriteFile(good, "# my office's authority\n" + pem);
  devkit::WriteFile(other, pem);
  devkit::WriteFile(Dir + "/key.pem", "-----BEGIN PRIVATE KEY-----\nMIIB\n");
  devkit::WriteFile(Dir + "/large.pem", pem);
  std::filesystem::resize_file(Dir + "/large.pem", kMaxCaFileBytes + 1);
  const struct {
    std::string Value, Problem;  // no problem: the file serves
  } cases[] = {
      {good, ""},
      {"ca.pem", "is not an absolute path"},
      {Dir + "/none.pem", "cannot be read: No such file or directory"},
      {Dir, "is not a regular file"},
      {Dir + "/key.pem", "holds no PEM certificate (\"-----BEGIN CERTIFICATE-----\")"},
      {Dir + "/large.pem", "is larger than 4 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::string want = "RAVO_CA_FILE: \"" + c.Value + "\" " + c.Problem;
    Write("RAVO_TADEK_HOST=tadek.example\nRAVO_CA_FILE = " + c.Value + "\n");
    base::Result<ProgramSettings> r = LoadSettings(LookupIn(Env));
    EXPECT_EQ(r.Ok(), c.Problem.empty());
    EXPECT_EQ(r.Ok() ? r.Value.CaFile : r.Error->Text, r.Ok() ? c.Value : File + ":2: " + want);

    std::filesystem::remove(File);
    Environment env = Env;
    env["RAVO_CA_FILE"] = c.Value;
    r = LoadSettings(LookupIn(env));
    EXPECT_EQ(r.Ok(), c.Problem.empty());
    EXPECT_EQ(r.Ok() ? r.Value.CaFile : r.Error->Text, r.Ok() ? c.Value : want);
  }

  Write("RAVO_CA_FILE=" + good + "\n");
  Environment env = Env;
  env["RAVO_CA_FILE"] = other;
  const base::Result<ProgramSettings> r = LoadSettings(LookupIn(env));
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.CaFile, other);
  EXPECT_EQ(LoadSettings(LookupIn(Env)).Value.CaFile, good);
  std::filesystem::remove(File);
  EXPECT_EQ(LoadSettings(LookupIn(Env)).Value.CaFile, "") << "not set: none";
}

// An office left at its placeholder host is not fetched: its failure, in the office's fetch
// format, says that no host is set and where to set it.
TEST(FirstRun, APlaceholderHostSaysHowToSetIt) {
  const Environment home{{"HOME", "/home/ola"}};
  const base::Result<ProgramSettings> placeholders = LoadSettings(LookupIn({}));
  ASSERT_TRUE(placeholders.Ok());
  for (const OfficeFacts& o : kOffices) {
    SCOPED_TRACE(o.Key);
    const std::string url = placeholders.Value.Urls.*o.Url;
    const std::string put = "Get \"" + url + "\": no host is set: put " +
                            std::string(o.HostSetting) + "=HOST[:PORT] in ";
    std::optional<base::Failure> f = NoHostFailure(url, LookupIn(home));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Text,
              base::WrapFailure(o.Page.Formats.Fetch,
                                base::NewFailure(put + "/home/ola/.config/ravo/offices.conf or in "
                                                       "the environment"))
                  .Text);
    f = NoHostFailure(url, LookupIn({}));
    ASSERT_TRUE(f);
    EXPECT_NE(f->Text.find(put + "the environment"), std::string::npos) << f->Text;

    const base::Result<OfficeUrls> set =
        BuildOfficeUrls(LookupIn({{std::string(o.HostSetting), "rates.example"}}));
    EXPECT_FALSE(NoHostFailure(set.Value.*o.Url, LookupIn(home)));
  }
}

TEST_F(SettingsFolder, TheEnvironmentWinsPerSettingOverTheFile) {
  Write("# mine\nRAVO_TADEK_HOST=tadek.example\nRAVO_KWADRAT_HOST=kwadrat.example:8443\n");
  Env["RAVO_KWADRAT_HOST"] = "127.0.0.1:9443";
  Env["RAVO_SUPERSAM_HOST"] = "";  // empty: as if unset
  auto load = [&] {
    base::Result<ProgramSettings> loaded = LoadSettings(LookupIn(Env));
    return base::Result<OfficeUrls>{loaded.Value.Urls, loaded.Error};
  };
  base::Result<OfficeUrls> r = load();
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.TadekUrl, "https://tadek.example");
  EXPECT_EQ(r.Value.KwadratUrl, "https://127.0.0.1:9443/tabela.htm");
  EXPECT_EQ(r.Value.SupersamUrl, "http://kantor-supersam.invalid/");

  // A bad value in the environment is named as the environment's, even over a good file.
  Env["RAVO_TADEK_HOST"] = "tadek.example/x";
  r = load();
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text,
            "RAVO_TADEK_HOST: \"tadek.example/x\" is not a host name or address with an optional "
            "port");

  // A bad file stops the start even where the environment sets the same name.
  Env.erase("RAVO_TADEK_HOST");
  Write("RAVO_KWADRAT_HOST=kwadrat.example/x\n");
  r = load();
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text.rfind(File + ":1: RAVO_KWADRAT_HOST: ", 0), 0u) << r.Error->Text;

  // No file: the environment and the placeholders.
  std::filesystem::remove(File);
  r = load();
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.TadekUrl, "https://kantor-tadek.invalid");
  EXPECT_EQ(r.Value.KwadratUrl, "https://127.0.0.1:9443/tabela.htm");

  std::filesystem::create_directory(File);
  r = load();
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, File + ": cannot read the settings file: it is a directory");
}

// The example that the package ships parses as it stands (all commented out), and with its
// setting lines uncommented (the file of authorities given as one that is there).
TEST(SettingsFile, TheShippedExampleIsAValidFile) {
  const std::string dir = devkit::MakeTempDir("ravo-example-");
  const std::string ca = dir + "/office-ca.pem";
  devkit::WriteFile(ca, "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
  const std::string example = devkit::ReadFile(RAVO_SETTINGS_EXAMPLE);
  ASSERT_FALSE(example.empty());
  base::Result<FileSettings> r = ParseSettingsFile(example, "offices.conf.example");
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_TRUE(r.Value.empty()) << "the example sets nothing until it is edited";

  std::string uncommented;
  size_t at = 0;
  while (at < example.size()) {
    const size_t end = example.find('\n', at);
    std::string line = example.substr(at, end - at);
    if (line.starts_with("#RAVO_")) line.erase(0, 1);
    if (line.starts_with("RAVO_CA_FILE=")) line = "RAVO_CA_FILE=" + ca;
    uncommented += line + "\n";
    at = end == std::string::npos ? example.size() : end + 1;
  }
  r = ParseSettingsFile(uncommented, "offices.conf.example");
  devkit::RemoveTree(dir);
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.size(), kOffices.size() + 1);
  EXPECT_EQ(r.Value["RAVO_CA_FILE"], ca);
}

}  // namespace
}  // namespace ravo::utilities
