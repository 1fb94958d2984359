// The settings file: where it is, how it is read, what its lines may hold, and how its settings
// meet the environment's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "ravo/utilities/offices.h"
#include "ravo/utilities/settings_file.h"
#include "support/process.h"

namespace ravo::utilities {
namespace {

using Environment = std::map<std::string, std::string>;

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
       f + ":3: unknown setting \"RAVO_TADEK\" (the settings are RAVO_TADEK_HOST, "
           "RAVO_KWADRAT_HOST and RAVO_SUPERSAM_HOST)"},
      {"ravo_tadek_host=tadek.example\n",
       f + ":1: unknown setting \"ravo_tadek_host\" (the settings are RAVO_TADEK_HOST, "
           "RAVO_KWADRAT_HOST and RAVO_SUPERSAM_HOST)"},
      {"=tadek.example\n",
       f + ":1: unknown setting \"\" (the settings are RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and "
           "RAVO_SUPERSAM_HOST)"},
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
  std::string Dir = testing::MakeTempDir("ravo-settings-");
  std::string File = Dir + "/ravo/offices.conf";
  Environment Env{{"XDG_CONFIG_HOME", Dir}};
  void TearDown() override { testing::RemoveTree(Dir); }
  void Write(const std::string& text) {
    std::filesystem::create_directories(Dir + "/ravo");
    testing::WriteFile(File, text);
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

TEST_F(SettingsFolder, TheEnvironmentWinsPerSettingOverTheFile) {
  Write("# mine\nRAVO_TADEK_HOST=tadek.example\nRAVO_KWADRAT_HOST=kwadrat.example:8443\n");
  Env["RAVO_KWADRAT_HOST"] = "127.0.0.1:9443";
  Env["RAVO_SUPERSAM_HOST"] = "";  // empty: as if unset
  base::Result<OfficeUrls> r = LoadOfficeSettings(LookupIn(Env));
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.TadekUrl, "https://tadek.example");
  EXPECT_EQ(r.Value.KwadratUrl, "https://127.0.0.1:9443/tabela.htm");
  EXPECT_EQ(r.Value.SupersamUrl, "http://kantor-supersam.invalid/");

  // A bad value in the environment is named as the environment's, even over a good file.
  Env["RAVO_TADEK_HOST"] = "tadek.example/x";
  r = LoadOfficeSettings(LookupIn(Env));
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text,
            "RAVO_TADEK_HOST: \"tadek.example/x\" is not a host name or address with an optional "
            "port");

  // A bad file stops the start even where the environment sets the same name.
  Env.erase("RAVO_TADEK_HOST");
  Write("RAVO_KWADRAT_HOST=kwadrat.example/x\n");
  r = LoadOfficeSettings(LookupIn(Env));
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text.rfind(File + ":1: RAVO_KWADRAT_HOST: ", 0), 0u) << r.Error->Text;

  // No file: the environment and the placeholders.
  std::filesystem::remove(File);
  r = LoadOfficeSettings(LookupIn(Env));
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.TadekUrl, "https://kantor-tadek.invalid");
  EXPECT_EQ(r.Value.KwadratUrl, "https://127.0.0.1:9443/tabela.htm");

  std::filesystem::create_directory(File);
  r = LoadOfficeSettings(LookupIn(Env));
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.Error->Text, File + ": cannot read the settings file: it is a directory");
}

// The example that the package ships parses as it stands (all commented out), and with its
// setting lines uncommented.
TEST(SettingsFile, TheShippedExampleIsAValidFile) {
  const std::string example = testing::ReadFile(RAVO_SETTINGS_EXAMPLE);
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
    uncommented += line + "\n";
    at = end == std::string::npos ? example.size() : end + 1;
  }
  r = ParseSettingsFile(uncommented, "offices.conf.example");
  ASSERT_TRUE(r.Ok()) << r.Error->Text;
  EXPECT_EQ(r.Value.size(), kOffices.size());
}

}  // namespace
}  // namespace ravo::utilities
