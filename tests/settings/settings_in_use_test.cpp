// The settings at work in both programs: an office left at its placeholder says how to set its
// host, in the window's entry and in ravo-rates; and the file of certificate authorities that
// RAVO_CA_FILE names, in the settings file or the environment, is trusted by both, against the
// demo offices, whose HTTPS offices a private authority signs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devkit/process.h"
#include "ravo/main/fetch_tasks.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/offices.h"
#include "support/demo_offices.h"
#include "support/screen.h"
#include "support/window_kit.h"

namespace ravo::testing {
namespace {

using namespace std::chrono_literals;

struct ToolRun {
  std::optional<int> Status;
  std::string Out, Err;
};

// ravo-rates with `args`, `env` added and SSL_CERT_FILE taken out of its environment.
ToolRun RavoRates(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& dir) {
  devkit::Launch launch;
  launch.Argv = {RAVO_RATES_BIN};
  launch.Argv.insert(launch.Argv.end(), args.begin(), args.end());
  launch.Env = env;
  launch.Unset = {"SSL_CERT_FILE"};
  launch.Out = devkit::Sink::File;
  launch.OutFile = dir + "/out";
  launch.Err = devkit::Sink::File;
  launch.ErrFile = dir + "/err";
  const std::optional<int> status = devkit::RunToEnd(launch, 60s);
  return {status, devkit::ReadFile(dir + "/out"), devkit::ReadFile(dir + "/err")};
}

TEST(FirstRun, BothProgramsSayHowToSetAnOfficesHost) {
  const std::string dir = devkit::MakeTempDir("ravo-first-run-");
  // The window's task for each office, with no settings: the entry that the panel shows.
  const std::vector<std::string> noSettings = {"XDG_CONFIG_HOME=" + dir};
  auto environment = [&](const char* name) -> const char* {
    return std::string_view(name) == "XDG_CONFIG_HOME" ? dir.c_str() : nullptr;
  };
  const base::Result<utilities::ProgramSettings> placeholders =
      utilities::LoadSettings(environment);
  ASSERT_TRUE(placeholders.Ok());
  std::string all;
  for (const utilities::OfficeFacts& o : utilities::kOffices) {
    SCOPED_TRACE(o.Key);
    const std::string url = placeholders.Value.Urls.*o.Url;
    const std::optional<base::Failure> want = utilities::NoHostFailure(url, environment);
    ASSERT_TRUE(want);
    EXPECT_NE(want->Text.find(std::string(o.HostSetting) + "=HOST[:PORT] in " + dir +
                              "/ravo/offices.conf or in the environment"),
              std::string::npos)
        << want->Text;

    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    utilities::AppState state;
    main::RunFetchTask(state, {}, main::OfficeTask{url, o.Deadline, &o.Page}, "EUR");
    ASSERT_TRUE(state.Vault->LastEntry);
    EXPECT_EQ(state.Vault->LastEntry->Error, want->Text);
    EXPECT_EQ(state.Vault->LastEntry->URL, url);

    const ToolRun one = RavoRates({std::string(o.Key), "eur"}, noSettings, dir);
    EXPECT_EQ(one.Status, 1);
    EXPECT_EQ(one.Err, "ravo-rates: " + want->Text + "\n");
    all += want->Text;
  }
  const ToolRun run = RavoRates({"--json", "all", "eur"}, noSettings, dir);
  EXPECT_EQ(run.Status, 1);
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    EXPECT_NE(run.Out.find("no host is set: put " + std::string(o.HostSetting)), std::string::npos)
        << run.Out;
  devkit::RemoveTree(dir);
}

struct CaFile : ::testing::Test {
  DemoOffices Demo{DEMO_BINARY};
  std::string Dir = devkit::MakeTempDir("ravo-ca-file-");
  std::string Authority;             // the demo's authority, as SSL_CERT_FILE names it
  std::vector<std::string> Offices;  // the demo's host settings without SSL_CERT_FILE

  void SetUp() override {
    ASSERT_TRUE(Demo.Ready()) << "the demo offices did not start";
    for (const std::string& kv : Demo.Env)
      if (kv.starts_with("SSL_CERT_FILE="))
        Authority = kv.substr(kv.find('=') + 1);
      else
        Offices.push_back(kv);
    ASSERT_FALSE(Authority.empty());
    Offices.push_back("XDG_CONFIG_HOME=" + Dir);
    std::filesystem::create_directories(Dir + "/ravo");
  }
  void TearDown() override { devkit::RemoveTree(Dir); }
  void Settings(const std::string& text) { devkit::WriteFile(Dir + "/ravo/offices.conf", text); }
};

TEST_F(CaFile, RavoRatesTrustsTheFileItNames) {
  const std::string wrong = Dir + "/other.pem";
  devkit::WriteFile(wrong, "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
  const struct {
    const char* Name;
    std::string File;                // the settings file's text
    std::vector<std::string> Extra;  // more environment
    bool Trusted;
  } cases[] = {
      {"no file of authorities", "", {}, false},
      {"in the settings file", "RAVO_CA_FILE=" + Authority + "\n", {}, true},
      {"in the environment", "", {"RAVO_CA_FILE=" + Authority}, true},
      {"in the environment over the file's",
       "RAVO_CA_FILE=" + wrong + "\n",
       {"RAVO_CA_FILE=" + Authority},
       true},
      {"over SSL_CERT_FILE", "RAVO_CA_FILE=" + Authority + "\n", {"SSL_CERT_FILE=" + wrong}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings(c.File);
    std::vector<std::string> env = Offices;
    env.insert(env.end(), c.Extra.begin(), c.Extra.end());
    const ToolRun run = RavoRates({"tadek", "eur"}, env, Dir);
    EXPECT_EQ(run.Status, c.Trusted ? 0 : 1) << run.Err;
    if (c.Trusted)
      EXPECT_EQ(run.Out.substr(0, 4), "buy ") << run.Out;
    else
      EXPECT_NE(run.Err.find("certificate"), std::string::npos) << run.Err;
  }
}

TEST_F(CaFile, TheWindowTrustsTheFileOfItsSettings) {
  Settings("RAVO_CA_FILE=" + Authority + "\n");
  Session s({RAVO_BINARY}, Offices);
  const auto w = FindWindow(s.X, "Ravo", 10s);
  ASSERT_TRUE(w) << ReadStderr(s.App);
  utilities::AppState layout;
  const Frame f = LayDefault(layout, 1);
  const auto tadek = Area(f.Ops, layout.TadekButton);
  const auto supersam = Area(f.Ops, layout.SupersamButton);
  ASSERT_TRUE(tadek && supersam);
  // Clicks reach the buttons of the first frame on the screen.
  CaptureWhen(
      s.X, *w,
      [](const Capture& c) {
        return c.Width && Near(c.At(3, 0), {100, 100, 0, 255});
      },
      10s);
  ClickAt(s.X, *w, (tadek->X0 + tadek->X1) / 2, (tadek->Y0 + tadek->Y1) / 2);
  MovePointer(s.X, *w, 5, 995);
  // Below the office buttons: a buy line in its colour over a sell line in the failure's, or a
  // failure line alone.
  auto panelHas = [&](const Capture& c, toolkit::Color ink) {
    for (int y = supersam->Y1 + 10; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)
        if (c.At(x, y) == ink) return true;
    return false;
  };
  const Capture c = CaptureWhen(
      s.X, *w, [&](const Capture& c) { return c.Width && panelHas(c, utilities::AppColors.Error); },
      15s);
  EXPECT_TRUE(panelHas(c, utilities::AppColors.Success)) << "a failure line, not Tadek's rates";
  CloseWindow(s.X, *w);
  EXPECT_EQ(devkit::Wait(s.App.Proc, 5s), 0);
  EXPECT_EQ(ReadStderr(s.App), "");
}

}  // namespace
}  // namespace ravo::testing
