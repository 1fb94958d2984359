/*
 * Starts Xvfb and weston as child processes and returns only once each can take clients: Xvfb has
 * then written its display number to a pipe, and weston's socket file exists. The X server comes
 * first, since weston opens its window on it, and should be stopped last. The thread that starts
 * either one must outlive it, because its end signals the child.
 */
#include "devkit/displays.h"

#include <filesystem>
#include <thread>

#include "base/clock.h"

namespace ravo::devkit {

using namespace std::chrono_literals;

base::Result<XServer> StartXvfb(int w, int h, int depth) {
  // -displayfd: Xvfb picks a free display and writes its number there once it listens.
  XServer x;
  Launch launch;
  launch.Argv = {
      "Xvfb",      "-displayfd",
      "1",         "-screen",
      "0",         std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(depth),
      "-nolisten", "tcp",
      "-noreset"};
  launch.Out = Sink::Pipe;
  launch.Err = Sink::Discard;
  // SIGTERM instead of the default SIGKILL lets Xvfb remove its lock file and socket.
  launch.ParentDeathSignal = SIGTERM;
  x.Server = Start(launch);
  // If Xvfb never started there is no pipe, so this returns none at once instead of waiting 20 s.
  const std::optional<std::string> number = ReadLine(x.Server, 20s);
  if (!number || number->empty()) {
    Stop(x.Server);
    return {{}, base::NewFailure("Xvfb did not start (is the xvfb package installed?)")};
  }
  x.Display = ":" + *number;
  return {std::move(x), std::nullopt};
}

void StopXvfb(XServer& x) {
  Stop(x.Server);
}

base::Result<Weston> StartWeston(const WestonOptions& options) {
  Weston w;
  w.RuntimeDir = MakeTempDir("ravo-weston-");  // mkdtemp makes it 0700, as Wayland wants
  w.Socket = options.Socket;
  w.LogFile = options.LogFile.empty() ? w.RuntimeDir + "/weston.log" : options.LogFile;
  Launch launch;
  launch.Argv = {"weston",
                 "--backend=x11-backend.so",
                 "--use-pixman",
                 "--width=" + std::to_string(options.WidthPt),
                 "--height=" + std::to_string(options.HeightPt),
                 "--scale=" + std::to_string(options.Scale),
                 "--socket=" + w.Socket,
                 "--idle-time=0",
                 "--log=" + w.LogFile};
  if (options.Debug) launch.Argv.push_back("--debug");
  if (options.XWayland) launch.Argv.push_back("--xwayland");
  launch.Env = {"DISPLAY=" + options.XDisplay, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
  launch.Unset = {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  launch.Err = Sink::Discard;
  launch.OwnGroup = true;  // its desktop shell client goes with it
  w.Proc = Start(launch);
  const std::string socket = w.RuntimeDir + "/" + w.Socket;
  const auto until = base::Clock::now() + 20s;
  while (!std::filesystem::exists(socket)) {
    // Gives up when weston never started, has already exited (a 0 ms Wait only polls) or is past
    // the deadline.
    if (w.Proc.Pid <= 0 || Wait(w.Proc, 0ms) || base::Clock::now() > until) {
      // Read before StopWeston, which deletes the runtime folder and the default log in it.
      const std::string log = ReadFile(w.LogFile);
      StopWeston(w);
      return {{},
              base::NewFailure("weston did not start (is the weston package installed?): " + log)};
    }
    std::this_thread::sleep_for(5ms);
  }
  return {std::move(w), std::nullopt};
}

void StopWeston(Weston& w) {
  Stop(w.Proc);
  if (!w.RuntimeDir.empty()) RemoveTree(w.RuntimeDir);
  // With the folder name cleared and the process reaped, a second call does nothing.
  w.RuntimeDir.clear();
}

std::vector<std::string> WaylandClientEnv(const Weston& w) {
  return {"WAYLAND_DISPLAY=" + w.Socket, "XDG_RUNTIME_DIR=" + w.RuntimeDir};
}

}  // namespace ravo::devkit
