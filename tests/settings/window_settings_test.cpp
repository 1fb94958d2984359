// Both programs read the settings before anything else: a bad setting, in the settings file or
// the environment, stops the window before it opens with one fatal log line and status 1, and
// ravo-rates with one line and status 2. The two write the same text: the file and the line,
// a value cut, its password hidden and its controls escaped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "support/setting_names.h"

namespace ravo::testing {
namespace {

struct Outcome {
  std::optional<int> Status;
  std::string Err;
};

// Runs `argv` with `env` added and no display, its standard output and error in one file.
Outcome RunWithoutDisplay(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& out) {
  devkit::Launch launch;
  launch.Argv = argv;
  launch.Env = env;
  // No display, and a time limit: were the settings not read first, the window would fail in
  // its own way or, where SDL finds another video driver, stay open.
  launch.Unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  launch.Out = devkit::Sink::File;
  launch.OutFile = out;
  const std::optional<int> status = devkit::RunToEnd(launch, std::chrono::seconds(20));
  return {status, devkit::ReadFile(out)};
}

TEST(ProgramSettings, ABadSettingStopsBothProgramsWithTheSameText) {
  const std::string dir = devkit::MakeTempDir("ravo-window-settings-");
  const std::string file = dir + "/ravo/offices.conf";
  std::filesystem::create_directories(dir + "/ravo");
  const std::string notAHost = "\" is not a host name or address with an optional port";
  const std::string hostile = "\x1b]0;title\x07\x1b[2J\xe2\x80\xae";
  const std::string hostileShown = "\\x1b]0;title\\x07\\x1b[2J\\u202e";
  const struct {
    const char* Name;
    std::string Text;  // the file's contents; none: the file is a directory
    std::vector<std::string> Env;
    std::string Message;
  } cases[] = {
      {"an unknown name",
       "RAVO_TADEK_HOST=tadek.example\nRAVO_KANTOR_HOST=x.example\n",
       {},
       file + ":2: unknown setting \"RAVO_KANTOR_HOST\" (the settings are " + SettingsList() + ")"},
      {"a bad value",
       "# hosts\r\nRAVO_SUPERSAM_HOST=http://supersam.example/\r\n",
       {},
       file + ":2: RAVO_SUPERSAM_HOST: \"http://supersam.example/" + notAHost},
      {"a directory", "", {}, file + ": cannot read the settings file: it is a directory"},
      {"a file of a gigabyte, refused unread",
       std::string(1, '#'),
       {},
       file + ": cannot read the settings file: it is larger than 64 KiB"},
      {"controls in a value of the file",
       "RAVO_TADEK_HOST=" + hostile + std::string(1, '\0') + "\n",
       {},
       file + ":1: RAVO_TADEK_HOST: \"" + hostileShown + "\\x00" + notAHost},
      {"controls in a value of the environment",
       "",
       {"RAVO_TADEK_HOST=" + hostile},
       "RAVO_TADEK_HOST: \"" + hostileShown + notAHost},
      {"a password in the file",
       "RAVO_TADEK_HOST=alice:Pa55word@127.0.0.1:1\n",
       {},
       file + ":1: RAVO_TADEK_HOST: \"alice:***@127.0.0.1:1" + notAHost},
      {"a password in the environment",
       "",
       {"RAVO_KWADRAT_HOST=alice:Pa55word@127.0.0.1:1"},
       "RAVO_KWADRAT_HOST: \"alice:***@127.0.0.1:1" + notAHost},
      {"a long value in the file",
       "RAVO_TADEK_HOST=" + std::string(60'000, 'h') + "\n",
       {},
       file + ":1: RAVO_TADEK_HOST: \"" + std::string(300, 'h') + "\xe2\x80\xa6" + notAHost},
      {"a long value in the environment",
       "",
       {"RAVO_TADEK_HOST=" + std::string(100'000, 'h')},
       "RAVO_TADEK_HOST: \"" + std::string(300, 'h') + "\xe2\x80\xa6" + notAHost},
      {"a file of authorities that is not there",
       "",
       {"RAVO_CA_FILE=" + dir + "/none.pem"},
       "RAVO_CA_FILE: \"" + dir + "/none.pem\" cannot be read: No such file or directory"},
  };
  const std::regex stamp("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(file);
    if (c.Text.empty() && c.Env.empty()) {
      std::filesystem::create_directory(file);
    } else if (!c.Text.empty()) {
      devkit::WriteFile(file, c.Text);
      if (c.Text == "#") std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
    }
    std::vector<std::string> env = c.Env;
    env.push_back("XDG_CONFIG_HOME=" + dir);

    const Outcome window = RunWithoutDisplay({RAVO_BINARY}, env, dir + "/out");
    EXPECT_EQ(window.Status, 1) << window.Err;
    ASSERT_GT(window.Err.size(), 20u) << window.Err;
    EXPECT_TRUE(std::regex_match(window.Err.substr(0, 20), stamp)) << window.Err;
    EXPECT_EQ(window.Err.substr(20), c.Message + "\n");

    const Outcome rates = RunWithoutDisplay({RAVO_RATES_BIN, "tadek", "eur"}, env, dir + "/out");
    EXPECT_EQ(rates.Status, 2) << rates.Err;
    EXPECT_EQ(rates.Err, "ravo-rates: " + c.Message + "\n");
  }
  devkit::RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::testing
