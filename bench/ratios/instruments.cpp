/*
 * Sets up the node reader's directory and starts the page server, reporting trouble as a failure
 * value. The installation is reused between runs through a stamp file holding the package list;
 * the server is a child process handed to the caller.
 */
#include "instruments.h"

#include <cstdio>
#include <filesystem>

namespace ravo::bench {

namespace {

using namespace std::chrono_literals;

// Joined in this order, the list is also the stamp's text, so changing a version or the order
// causes a fresh install.
constexpr const char* kNodePackages[] = {
    "parse5@8.1.1",        "parse5-htmlparser2-tree-adapter@8.0.2",
    "entities@9.0.0",      "css-select@7.0.0",
    "css-what@8.1.0",      "nth-check@3.0.1",
    "boolbase@2.0.0",      "domhandler@6.0.1",
    "domutils@4.1.2",      "dom-serializer@3.2.0",
    "domelementtype@3.0.0"};

}  // namespace

base::Result<void> PrepareNodeReader(const std::string& dir, const std::string& script) {
  std::string list;
  for (const char* p : kNodePackages) {
    if (!list.empty()) list += ' ';
    list += p;
  }
  std::string installed = devkit::ReadFile(dir + "/installed");
  while (!installed.empty() && installed.back() == '\n') installed.pop_back();
  if (installed != list) {
    std::printf("perf-ratios: installing %s into %s\n", list.c_str(), dir.c_str());
    // npm writes to the same standard output, so the buffered message must go out first.
    std::fflush(stdout);
    devkit::RemoveTree(dir);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    devkit::WriteFile(dir + "/package.json", "{ \"private\": true }\n");
    devkit::Launch npm;
    npm.Argv = {"npm", "install", "--no-package-lock", "--no-audit", "--no-fund", "--silent"};
    npm.Argv.insert(npm.Argv.end(), std::begin(kNodePackages), std::end(kNodePackages));
    npm.Dir = dir;
    npm.Out = devkit::Sink::Inherit;
    // A run that yields no status also compares unequal to 0 and counts as a failure.
    if (devkit::RunToEnd(npm, std::chrono::minutes(10)) != 0)
      return {base::NewFailure("npm could not install the parse5 packages")};
    // Written only after npm succeeds, so a failed install is tried again next time.
    devkit::WriteFile(dir + "/installed", list + "\n");
  }
  std::error_code error;
  // Copied even when the install is skipped, so edits to the script take effect.
  std::filesystem::copy_file(script, dir + "/" + std::filesystem::path(script).filename().string(),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return {base::NewFailure("cannot copy " + script + " into " + dir)};
  return {};
}

base::Result<PageServer> StartPageServer(const std::string& binary, const std::string& saveDir,
                                         const std::string& logFile) {
  PageServer s;
  devkit::Launch launch;
  launch.Argv = {binary, "--save", saveDir};
  launch.Out = devkit::Sink::Pipe;
  launch.Err = devkit::Sink::File;
  launch.ErrFile = logFile;
  s.Proc = devkit::Start(launch);
  const std::optional<std::string> line = devkit::ReadLine(s.Proc, 10s);
  // For "port 8080" the number starts at offset 5; text that is no number gives 0.
  if (line && line->rfind("port ", 0) == 0) s.Port = std::atoi(line->c_str() + 5);
  // A timeout or another first line leaves the port at 0, and the child is stopped here because
  // the caller receives no handle to it.
  if (s.Port <= 0) {
    devkit::Stop(s.Proc);
    return {{}, base::NewFailure("the page server did not start (see " + logFile + ")")};
  }
  return {std::move(s), std::nullopt};
}

}  // namespace ravo::bench
