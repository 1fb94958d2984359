// ravo-soak: the real program on a private Xvfb, fetching from the demo offices on loopback, for
// minutes on end. The demo offices switch at random between ok, slow, fail, missing and down
// while offices, languages and currencies are clicked at random several times a second. It
// checks throughout and at the end that the program
//   - never crashes: it stays alive and writes nothing on standard error (it writes fatal
//     messages only; under ThreadSanitizer a report also lands there and halts it);
//   - never hangs: every ten seconds a click on another language must put that language's flag
//     on the screen within the answer limit;
//   - ends every fetch with rates or a failure line on the screen, and with the outcome the
//     office's mode calls for when the mode held still during the fetch;
//   - unselects the selected office when it is clicked again;
//   - keeps its peak memory flat and its threads and TCP connections bounded.
// It prints a summary and exits 0 only when every check held. Not part of the test suite:
// scripts/soak.sh builds it with the program and runs it.
//
// Options: ravo-soak --help.
#include <signal.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "devkit/options.h"
#include "devkit/process.h"
#include "soak/soak.h"

namespace ravo::soak {

namespace {

using namespace std::chrono_literals;

volatile sig_atomic_t gInterrupted = 0;

constexpr devkit::OptionRule kOptions[] = {
    {"--minutes", "N", "how long to click (default 10)"},
    {"--seed", "N", "the seed of the random choices, to repeat a run's sequence of actions"},
    {"--tsan", "", "the program and the demo offices of the ThreadSanitizer build"},
    {"--app", "FILE", "another build of the program"},
    {"--demo", "FILE", "another build of the demo offices"},
    {"--out", "DIR",
     "where the log, the samples, the program's standard error and the captures of findings go "
     "(default build/soak, build/soak-tsan)"},
};
const devkit::CommandSpec kSpec{"ravo-soak", kOptions, ""};

Options ParseOptions(int argc, char** argv) {
  const devkit::CommandLine line = devkit::ReadCommandLineOrExit(kSpec, argc, argv);
  if (!line.Operands.empty()) devkit::ExitWithUsage(kSpec, "unexpected " + line.Operands[0]);
  Options o;
  o.Seed = std::random_device{}();
  for (const devkit::GivenOption& g : line.Options) {
    const std::string_view name = g.Rule->Name;
    if (name == "--tsan") {
      o.Tsan = true;
    } else if (name == "--minutes") {
      const std::optional<uint64_t> n = devkit::WholeNumber(g.Value, 1, 10000);
      if (!n) devkit::ExitWithUsage(kSpec, "--minutes wants a whole number of minutes");
      o.Minutes = static_cast<int>(*n);
    } else if (name == "--seed") {
      const std::optional<uint64_t> n = devkit::WholeNumber(g.Value);
      if (!n) devkit::ExitWithUsage(kSpec, "--seed wants a number");
      o.Seed = *n;
    } else if (name == "--app") {
      o.App = g.Value;
    } else if (name == "--demo") {
      o.Demo = g.Value;
    } else if (name == "--out") {
      o.Out = g.Value;
    }
  }
  const std::string build = std::string(RAVO_SOURCE_DIR) + "/build/";
  if (o.App.empty()) o.App = o.Tsan ? build + "tsan/src/ravo/main/ravo" : RAVO_BINARY;
  if (o.Demo.empty()) o.Demo = o.Tsan ? build + "tsan/tools/ravo-demo-offices" : DEMO_BINARY;
  if (o.Out.empty()) o.Out = build + (o.Tsan ? "soak-tsan" : "soak");
  return o;
}

// ThreadSanitizer needs the address-space layout that it expects; newer kernels randomise mmap
// too widely, so its builds run under `setarch ARCH -R`.
std::vector<std::string> Runner(const Soak& s) {
  if (!s.Opt.Tsan) return {};
  utsname u{};
  uname(&u);
  return {"setarch", u.machine, "-R"};
}

std::string TsanOptions(bool halt) {
  return std::string("TSAN_OPTIONS=halt_on_error=") + (halt ? "1" : "0") +
         ":second_deadlock_stack=1:suppressions=" + RAVO_SOURCE_DIR + "/tests/tsan.supp";
}

// Xvfb, the demo offices and the program, its window found and the screen mapped. False, with
// the reason on standard error, when any of them does not come up.
bool StartAll(Soak& s) {
  s.X = testing::StartXvfb(1280, 1100);
  if (s.X.Display.empty()) {
    std::fprintf(stderr, "soak: Xvfb did not start\n");
    return false;
  }
  // The demo offices with rates that move. Under ThreadSanitizer their own reports are noted in
  // the summary but do not stop them: they are the fixture, not the program under test.
  devkit::Launch demo;
  demo.Argv = Runner(s);
  demo.Argv.push_back(s.Opt.Demo);
  if (s.Opt.Tsan) demo.Env = {TsanOptions(false)};
  demo.Err = devkit::Sink::File;
  demo.ErrFile = s.Out + "/demo.stderr";
  s.Demo = std::make_unique<testing::DemoOffices>(demo);
  if (!s.Demo->Ready()) {
    std::fprintf(stderr, "soak: the demo offices did not start; their standard error is in %s\n",
                 demo.ErrFile.c_str());
    return false;
  }

  devkit::Launch app;
  app.Argv = Runner(s);
  app.Argv.push_back(s.Opt.App);
  app.Env = {"DISPLAY=" + s.X.Display};
  app.Env.insert(app.Env.end(), s.Demo->Env.begin(), s.Demo->Env.end());
  if (s.Opt.Tsan) app.Env.push_back(TsanOptions(true));
  app.Unset = {"GDK_SCALE"};  // one px per dp, as the screen map is laid out
  app.Out = devkit::Sink::Inherit;
  app.Err = devkit::Sink::File;
  app.ErrFile = s.Out + "/app.stderr";
  s.App = devkit::Start(app);
  const std::optional<testing::WindowInfo> w =
      s.App.Pid > 0 ? testing::FindWindow(s.X, "Ravo", std::chrono::milliseconds(s.Lim.Answer * 6))
                    : std::nullopt;
  if (!w || w->Width != 1000 || w->Height != 1000) {
    std::fprintf(stderr, "soak: %s; its standard error:\n%s",
                 w ? "the Ravo window is not 1000 × 1000 px" : "no Ravo window",
                 devkit::ReadFile(app.ErrFile).c_str());
    return false;
  }
  s.Win = *w;
  s.Map = MapScreen();
  return true;
}

}  // namespace

long Now(const Soak& s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(base::Clock::now() - s.Begin)
      .count();
}

void Log(Soak& s, const std::string& text) {
  const long now = Now(s);
  char at[32];
  std::snprintf(at, sizeof at, "%ld.%ld s", now / 1000, now % 1000 / 100);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%10s", at);
  s.Events << stamp << ' ' << text << '\n' << std::flush;
}

void Finding(Soak& s, const std::string& text) {
  const long now = Now(s);
  s.Findings.push_back(std::to_string(now / 1000) + "." + std::to_string(now % 1000 / 100) +
                       " s: " + text);
  Log(s, "FINDING: " + text);
  if (s.Findings.size() <= 20 && s.Shot.Width > 0)
    testing::SavePng(s.Shot, s.Out + "/finding-" + std::to_string(s.Findings.size()) + ".png");
}

bool Interrupted() {
  return gInterrupted != 0;
}

}  // namespace ravo::soak

int main(int argc, char** argv) {
  using namespace ravo::soak;
  Soak s;
  s.Opt = ParseOptions(argc, argv);
  s.Random.seed(s.Opt.Seed);
  if (s.Opt.Tsan) s.Lim = {30000, 10000, 40000};
  s.EarlyMs = s.Opt.Minutes > 1 ? 60000 : 30000;

  std::error_code e;
  std::filesystem::remove_all(s.Opt.Out, e);
  std::filesystem::create_directories(s.Opt.Out, e);
  s.Out = std::filesystem::canonical(s.Opt.Out, e).string();
  if (e) {
    std::fprintf(stderr, "ravo-soak: cannot make %s: %s\n", s.Opt.Out.c_str(), e.message().c_str());
    return 1;
  }
  s.Events.open(s.Out + "/events.log");
  s.SamplesFile.open(s.Out + "/samples.tsv");
  s.SamplesFile << "ms\tthreads\ttcp\tVmHWM_kB\tVmRSS_kB\n";
  signal(
      SIGINT, [](int) { gInterrupted = 1; });
  signal(SIGTERM, [](int) { gInterrupted = 1; });

  const bool started = StartAll(s);
  int status = 1;
  if (started) {
    std::printf("soak: %d min on display %s, %s build, seed %llu; log in %s\n", s.Opt.Minutes,
                s.X.Display.c_str(), s.Opt.Tsan ? "tsan" : RAVO_BUILD_NAME,
                static_cast<unsigned long long>(s.Opt.Seed), s.Out.c_str());
    std::fflush(stdout);
    Drive(s);
    status = Interrupted() ? 130 : Report(s);
  }
  ravo::devkit::Stop(s.App, SIGKILL);
  s.Demo.reset();
  ravo::devkit::StopXvfb(s.X);
  return status;
}
