// ravo-package-check: the Debian package of Ravo installed on this machine and used as a user
// uses it, then purged. It checks the desktop entry and the AppStream metadata, the package's
// fields (gumbo as Debian's shared library, the runtimes built into the programs named), installs
// the package (apt brings its dependencies), finds every installed file where it belongs (the
// recording timer's units as systemd reads them), starts ravo from the PATH under a private Xvfb
// and sees its window, runs ravo-rates from the PATH against the demo offices, with their hosts in
// the environment and then in a settings file made from the shipped example, tries the bash
// completion, and last purges the package and checks that nothing of it is left. The offices and
// currencies come from the program's tables.
//
// Usage: ravo-package-check PACKAGE.deb
// Needs root, or sudo. scripts/test-package.sh builds the package and runs this on it. Each step
// says what it found on standard output; the first that fails ends the run with status 1, after
// the purge.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "devkit/displays.h"
#include "devkit/process.h"
#include "ravo/utilities/currencies.h"
#include "ravo/utilities/office_table.h"
#include "support/demo_offices.h"
#include "support/window_kit.h"

namespace {

using namespace std::chrono_literals;
namespace devkit = ravo::devkit;
using ravo::utilities::kCurrencies;
using ravo::utilities::kOffices;
using ravo::utilities::OfficeFacts;

// A step's finding: empty when all is well, else what is wrong.
using Finding = std::string;

struct Ran {
  int Exit = -1;
  std::string Out, Err;
};

struct Run {
  std::string Package;  // the .deb, an absolute path
  std::string Work = devkit::MakeTempDir("ravo-package-");
  std::vector<std::string> Files;  // what the package installs
  bool Installed = false;
  std::vector<std::string> DemoEnv;  // the settings that point the programs at the demo offices

  // Runs `argv` to its end with its output kept.
  Ran Command(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              const std::vector<std::string>& unset = {}) const {
    devkit::Launch launch;
    launch.Argv = argv;
    launch.Env = env;
    launch.Unset = unset;
    launch.Out = devkit::Sink::File;
    launch.OutFile = Work + "/out";
    launch.Err = devkit::Sink::File;
    launch.ErrFile = Work + "/err";
    Ran ran;
    ran.Exit = devkit::RunToEnd(launch).value_or(-1);
    ran.Out = devkit::ReadFile(launch.OutFile);
    ran.Err = devkit::ReadFile(launch.ErrFile);
    return ran;
  }
  // The same as root: through sudo unless this is root already.
  Ran AsRoot(std::vector<std::string> argv) const {
    if (geteuid() != 0) argv.insert(argv.begin(), "sudo");
    return Command(argv);
  }
};

std::string Failed(const std::vector<std::string>& argv, const Ran& ran) {
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  return command + " failed with status " + std::to_string(ran.Exit) + ":\n" + ran.Out + ran.Err;
}

// The command's standard output when it succeeds; its failure in `finding` otherwise.
std::string OutputOf(const Run& run, const std::vector<std::string>& argv, Finding& finding,
                     const std::vector<std::string>& env = {},
                     const std::vector<std::string>& unset = {}) {
  const Ran ran = run.Command(argv, env, unset);
  if (ran.Exit != 0 && finding.empty()) finding = Failed(argv, ran);
  return ran.Out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

Finding Validate(const Run& run, const std::string& desktop, const std::string& metainfo) {
  Finding finding;
  OutputOf(run, {"desktop-file-validate", desktop}, finding);
  OutputOf(run, {"appstreamcli", "validate", "--pedantic", "--no-net", metainfo}, finding);
  return finding;
}

Finding SourceMetadata(Run& run) {
  return Validate(run, RAVO_SOURCE_DIR "/resources/ravo.desktop",
                  RAVO_DOCS_DIR "/invalid.ravo.Ravo.metainfo.xml");
}

// gumbo reads pages from the network: its security updates must reach the programs through
// Debian, so the package depends on its shared library instead of carrying a copy.
Finding PackageFields(Run& run) {
  Finding finding;
  const std::string depends = OutputOf(run, {"dpkg-deb", "-f", run.Package, "Depends"}, finding);
  const std::string builtUsing =
      OutputOf(run, {"dpkg-deb", "-f", run.Package, "Static-Built-Using"}, finding);
  const std::string tar = run.Work + "/files.tar";
  OutputOf(run, {"sh", "-c", "dpkg-deb --fsys-tarfile \"$1\" >\"$2\"", "sh", run.Package, tar},
           finding);
  for (const std::string& f : Lines(OutputOf(run, {"tar", "-tf", tar}, finding)))
    if (!f.empty() && f.back() != '/') run.Files.push_back(f.starts_with("./") ? f.substr(1) : f);
  if (!finding.empty()) return finding;
  if (depends.find("libgumbo1") == std::string::npos)
    return "the package does not depend on libgumbo1: " + depends;
  if (!std::regex_search(builtUsing, std::regex(R"(^gcc-[0-9]+ \(= )")))
    return "the package does not name the GCC runtime built into its programs: " + builtUsing;
  std::printf("package check: %s, %zu files\n", run.Package.c_str(), run.Files.size());
  return {};
}

Finding Install(Run& run) {
  const std::vector<std::string> argv = {
      "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y", run.Package};
  const Ran ran = run.AsRoot(argv);
  run.Installed = true;  // or partly: the purge goes after it either way
  if (ran.Exit != 0) return Failed(argv, ran);
  return {};
}

Finding InstalledFiles(Run& run) {
  for (const char* program : {"ravo", "ravo-rates"})
    if (devkit::FindProgram(program) != std::string("/usr/bin/") + program)
      return std::string(program) + " is not on the PATH as /usr/bin/" + program;
  if (Finding f = Validate(run, "/usr/share/applications/ravo.desktop",
                           "/usr/share/metainfo/invalid.ravo.Ravo.metainfo.xml");
      !f.empty())
    return f;
  std::vector<std::string> expected = {"/usr/share/man/man1/ravo.1.gz",
                                       "/usr/share/man/man1/ravo-rates.1.gz",
                                       "/usr/share/doc/ravo/offices.conf.example"};
  for (int size : {16, 32, 48, 64, 128, 256})
    expected.push_back("/usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                       std::to_string(size) + "/apps/ravo.png");
  for (const std::string& file : expected)
    if (!std::filesystem::is_regular_file(file)) return "no " + file;

  // ravo-rates in the languages of its catalogs: each catalog and manual page installed, and the
  // program from the PATH speaking the language (its help's first line other than English's).
  const std::vector<std::string> english = {"env",    "-u", "LANGUAGE",    "-u",
                                            "LC_ALL", "-u", "LC_MESSAGES", "LANG=C.UTF-8"};
  Finding spoke;
  std::vector<std::string> helpIn = english;
  helpIn.insert(helpIn.end(), {"ravo-rates", "--help"});
  const std::string englishHelp = OutputOf(run, helpIn, spoke);
  for (const std::string& code : Lines(devkit::ReadFile(RAVO_SOURCE_DIR "/po/LINGUAS"))) {
    if (code.empty() || code.front() == '#') continue;
    for (const std::string& file : {"/usr/share/locale/" + code + "/LC_MESSAGES/ravo-rates.mo",
                                    "/usr/share/man/" + code + "/man1/ravo-rates.1.gz"})
      if (!std::filesystem::is_regular_file(file)) return "no " + file;
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string lang = "LANG=" + code + "_" + upper + ".UTF-8";
    std::vector<std::string> argv = english;
    argv.back() = lang;
    argv.insert(argv.end(), {"ravo-rates", "--help"});
    const std::string help = OutputOf(run, argv, spoke);
    if (!spoke.empty()) return spoke;
    if (Lines(help).empty() || Lines(englishHelp).empty() ||
        Lines(help).front() == Lines(englishHelp).front())
      return "ravo-rates --help under " + lang +
             " is not in its language: " + (Lines(help).empty() ? "" : Lines(help).front());
  }

  // The recording timer and its service, as systemd reads the installed units.
  const std::vector<std::string> units = {"/usr/lib/systemd/user/ravo-rates-record.timer",
                                          "/usr/lib/systemd/user/ravo-rates-record.service"};
  for (const std::string& unit : units)
    if (!std::filesystem::is_regular_file(unit)) return "no user unit " + unit;
  std::vector<std::string> verify = {"systemd-analyze", "verify", "--user", "--man=no"};
  verify.insert(verify.end(), units.begin(), units.end());
  const std::string runtime = run.Work + "/runtime";
  std::filesystem::create_directories(runtime);
  const Ran verified = run.Command(verify, {"XDG_RUNTIME_DIR=" + runtime});
  if (verified.Exit != 0) return Failed(verify, verified);
  if (!(verified.Out + verified.Err).empty())
    return "systemd-analyze verify: " + verified.Out + verified.Err;

  // The completion offers the currencies that begin as the first one does, after an office.
  const std::string code(kCurrencies.front().Code);
  const std::string typed(1, static_cast<char>(std::tolower(static_cast<unsigned char>(code[0]))));
  std::string offered;
  for (const ravo::utilities::CurrencyFacts& c : kCurrencies)
    if (c.Code.front() == code.front())
      offered += (offered.empty() ? "" : " ") + std::string(c.Code);
  Finding finding;
  const std::string got = OutputOf(
      run,
      {"bash", "--norc", "--noprofile", "-c",
       "source /usr/share/bash-completion/completions/ravo-rates && COMP_WORDS=(ravo-rates \"$1\" "
       "\"$2\") && COMP_CWORD=2 && _ravo_rates && echo \"${COMPREPLY[*]}\"",
       "bash", std::string(kOffices.front().Key), typed},
      finding);
  if (!finding.empty()) return "the bash completion of ravo-rates did not load: " + finding;
  if (got != offered + "\n")
    return "the bash completion offered \"" + got + "\" for ravo-rates " +
           std::string(kOffices.front().Key) + " " + typed;

  const std::string version = OutputOf(run, {"dpkg-query", "-W", "-f=${Version}", "ravo"}, finding);
  const std::string told = OutputOf(run, {"ravo-rates", "--version"}, finding);
  if (!finding.empty()) return finding;
  if (told != "ravo-rates " + version + "\n")
    return "ravo-rates --version says \"" + told + "\", the package is " + version;
  return {};
}

// ravo from the PATH on a private display: its window, titled Ravo, 1000 × 1000 px at 96 dpi.
Finding WindowShows(Run& run) {
  base::Result<devkit::XServer> x = devkit::StartXvfb(1280, 1100);
  if (!x.Ok()) return x.Error->Text;
  devkit::Launch launch;
  launch.Argv = {"ravo"};
  launch.Env = {"DISPLAY=" + x.Value.Display};
  launch.Err = devkit::Sink::File;
  launch.ErrFile = run.Work + "/ravo.err";
  devkit::Process ravo = devkit::Start(launch);
  const std::optional<ravo::testing::WindowInfo> window =
      ravo::testing::FindWindow(x.Value, "Ravo", 10s);
  const bool running = !devkit::Wait(ravo, 0ms).has_value();
  devkit::Stop(ravo);
  devkit::StopXvfb(x.Value);
  const std::string err = devkit::ReadFile(launch.ErrFile);
  if (!window) return "no window titled Ravo appeared: " + err;
  const std::string size = std::to_string(window->Width) + " x " + std::to_string(window->Height);
  if (size != "1000 x 1000") return "the window is not 1000 x 1000 but " + size;
  if (!running) return "ravo ended on its own: " + err;
  if (!err.empty()) return "ravo wrote to standard error: " + err;
  std::printf("package check: ravo from the PATH showed its window (%s)\n", size.c_str());
  return {};
}

// ravo-rates from the PATH against the demo offices: every office with rates, as text and as
// JSON, a reading kept in the history and drawn by the chart module installed beside it.
Finding Rates(Run& run) {
  Finding finding;
  const std::string all = OutputOf(run, {"ravo-rates", "all", "EUR"}, finding, run.DemoEnv);
  if (!finding.empty()) return finding;
  std::fputs(all.c_str(), stdout);
  if (Lines(all).size() != kOffices.size() + 1)
    return "ravo-rates all EUR did not print a header and a line per office";
  const std::string json =
      OutputOf(run, {"ravo-rates", "--json", "all", "EUR"}, finding, run.DemoEnv);
  if (!finding.empty()) return finding;
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  bool whole = doc.is_array() && doc.size() == kOffices.size();
  for (size_t i = 0; whole && i < doc.size(); ++i)
    whole = doc[i].value("office", "") == kOffices[i].Key && doc[i]["error"].is_null() &&
            !doc[i].value("buyPerUnit", "").empty();
  if (!whole) return "ravo-rates --json all EUR did not give every office with rates: " + json;

  std::vector<std::string> env = run.DemoEnv;
  env.push_back("XDG_DATA_HOME=" + run.Work + "/data");
  const std::string chart = run.Work + "/eur.png";
  OutputOf(run, {"ravo-rates", "--record", "all", "EUR"}, finding, env);
  OutputOf(run, {"ravo-rates", "history", "EUR", "--plot", chart}, finding, env);
  if (!finding.empty()) return finding;
  if (!devkit::ReadFile(chart).starts_with("\x89PNG\r\n\x1a\n")) return "the chart is no PNG";
  return {};
}

// The same hosts from a settings file, as a program started from the menu gets them: the
// shipped example with every office's setting filled in, and none in the environment.
Finding SettingsFile(Run& run) {
  std::string file = devkit::ReadFile("/usr/share/doc/ravo/offices.conf.example");
  std::vector<std::string> unset;
  for (const OfficeFacts& o : kOffices) {
    const std::string setting(o.HostSetting);
    std::string value;
    for (const std::string& kv : run.DemoEnv)
      if (kv.starts_with(setting + "=")) value = kv.substr(setting.size() + 1);
    const std::regex line("^#" + setting + "=.*$", std::regex::multiline);
    if (!std::regex_search(file, line)) return "the settings example has no line for " + setting;
    file = std::regex_replace(file, line, setting + "=" + value);
    unset.push_back(setting);
  }
  std::filesystem::create_directories(run.Work + "/config/ravo");
  devkit::WriteFile(run.Work + "/config/ravo/offices.conf", file);
  // The rest of the demo's settings (its certificate authority) stay in the environment.
  std::vector<std::string> env = {"XDG_CONFIG_HOME=" + run.Work + "/config"};
  for (const std::string& kv : run.DemoEnv)
    if (std::find(unset.begin(), unset.end(), kv.substr(0, kv.find('='))) == unset.end())
      env.push_back(kv);
  Finding finding;
  const std::string usd = OutputOf(run, {"ravo-rates", "all", "usd"}, finding, env, unset);
  if (!finding.empty()) return "ravo-rates did not read the settings file: " + finding;
  std::printf("package check: the hosts from a settings file:\n%s", usd.c_str());
  return {};
}

// Nothing of the package may be left after the purge.
Finding Purge(Run& run) {
  const std::vector<std::string> argv = {"apt-get", "purge", "-y", "ravo"};
  const Ran ran = run.AsRoot(argv);
  if (ran.Exit != 0) return Failed(argv, ran);
  if (run.Command({"dpkg-query", "-W", "-f=${Status}", "ravo"}).Out.find(" installed") !=
      std::string::npos)
    return "ravo is still installed";
  std::string left;
  for (const std::string& f : run.Files)
    if (std::filesystem::exists(std::filesystem::symlink_status(f))) left += " " + f;
  if (!left.empty()) return "left behind after the purge:" + left;
  if (!devkit::FindProgram("ravo").empty()) return "ravo is still on the PATH";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: ravo-package-check PACKAGE.deb\n", stderr);
    return 2;
  }
  Run run;
  run.Package = std::filesystem::absolute(argv[1]).string();
  ravo::testing::DemoOffices demo(DEMO_BINARY);
  run.DemoEnv = demo.Env;
  const std::vector<std::pair<const char*, std::function<Finding(Run&)>>> steps = {
      {"the metadata in the source", SourceMetadata},
      {"the package's fields", PackageFields},
      {"the install", Install},
      {"the installed files", InstalledFiles},
      {"the window", WindowShows},
      {"the demo offices", [&](Run&) { return demo.Ready() ? "" : "they did not start"; }},
      {"ravo-rates", Rates},
      {"the settings file", SettingsFile},
  };
  Finding finding;
  for (const auto& [what, step] : steps) {
    finding = step(run);
    if (!finding.empty()) {
      finding = std::string(what) + ": " + finding;
      break;
    }
  }
  if (run.Installed) {
    const Finding purged = Purge(run);
    if (finding.empty() && !purged.empty()) finding = "the purge: " + purged;
  }
  devkit::RemoveTree(run.Work);
  if (!finding.empty()) {
    std::fprintf(stderr, "package check: %s\n", finding.c_str());
    return 1;
  }
  std::puts("package check: installed, ran and purged cleanly");
  return 0;
}
