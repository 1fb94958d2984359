// The window reads the settings file before it opens: a bad one stops the start with one fatal
// log line that names the file and the line, and exit status 1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "support/process.h"

namespace ravo::testing {
namespace {

TEST(WindowSettings, ABadSettingsFileStopsTheStartBeforeTheWindow) {
  const std::string dir = MakeTempDir("ravo-window-settings-");
  const std::string file = dir + "/ravo/offices.conf";
  std::filesystem::create_directories(dir + "/ravo");
  const struct {
    const char* Name;
    std::string Text;  // the file's contents; none: the file is a directory
    std::string Message;
  } cases[] = {
      {"an unknown name", "RAVO_TADEK_HOST=tadek.example\nRAVO_KANTOR_HOST=x.example\n",
       file + ":2: unknown setting \"RAVO_KANTOR_HOST\""},
      {"a bad value", "# hosts\r\nRAVO_SUPERSAM_HOST=http://supersam.example/\r\n",
       file + ":2: RAVO_SUPERSAM_HOST: \"http://supersam.example/\" is not a host"},
      {"a directory", "", file + ": cannot read the settings file: it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(file);
    if (c.Text.empty())
      std::filesystem::create_directory(file);
    else
      WriteFile(file, c.Text);
    // No display, and a time limit: were the file not read first, the window would fail in
    // its own way or, where SDL finds another video driver, stay open.
    Launch launch;
    launch.Argv = {RAVO_BINARY};
    launch.Env = {"XDG_CONFIG_HOME=" + dir};
    launch.Unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    launch.Out = Sink::File;
    launch.OutFile = dir + "/out";
    const std::optional<int> status = RunToEnd(launch, std::chrono::seconds(20));
    const std::string out = ReadFile(dir + "/out");
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(std::regex_match(
        out, std::regex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [^\n]*\n")))
        << "one log line: " << out;
    EXPECT_NE(out.find(c.Message), std::string::npos) << out;
  }
  RemoveTree(dir);
}

}  // namespace
}  // namespace ravo::testing
