#include "toolkit/message_box.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "toolkit/message_window.h"
#include "toolkit/window.h"

// Last: through SDL_syswm.h, Xlib's header defines macros (KeyPress, None, Bool) that clash with
// ordinary names in the toolkit's headers.
#include <SDL.h>
#include <SDL_syswm.h>

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace toolkit {
namespace {

// Whether the connection through which SDL serves `window` on X11 has been closed by the other
// end. The peer's close is seen on the socket without reading from it: Xlib's data stays put.
bool ConnectionClosed([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(__linux__)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return false;
  pollfd socket{ConnectionNumber(info.info.x11.display), POLLRDHUP, 0};
  return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
#else
  return false;
#endif
}

// The program's own connection to its X display broke: the display is gone, and a box would
// find nothing to show on. (In the process itself, SDL's box raises the window that has the
// keyboard through that connection, and Xlib would end the process from inside the call.)
bool OwnDisplayLost() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return ConnectionClosed(SDL_GetKeyboardFocus()) || ConnectionClosed(SDL_GetMouseFocus());
}

// A request is at most this large: the text of a failure is cut long before.
constexpr size_t kMaxRequest = 1 << 20;

#if defined(__linux__)

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Starts the box process with the request on its standard input, in a process group of its own
// (so that it can end whatever it starts in turn) and with no output streams: the tools it may
// run (zenity, GTK) write warnings that are not the program's. Its exit status: 0 when the box
// was shown and closed.
bool RunBoxProcess(const BoxProgram& program, const std::string& request) {
  std::vector<std::string> args = program.Argv;
  if (args.empty()) args.push_back(program.Path);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(in[0]), close(in[1]);
    return false;
  }
  if (pid == 0) {
    // Only calls that are safe in the child of a process with threads, up to the exec.
    setpgid(0, 0);
    // The box goes when this thread does: it waits for the box for as long as the process
    // lives. Checked once set, for a parent that ended before.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    dup2(in[0], 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) dup2(null, 1), dup2(null, 2);
    execv(program.Path.c_str(), argv.data());
    _exit(1);
  }
  close(in[0]);
  // A box process that is already gone must not end this one with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  WriteAll(in[1], request);
  close(in[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The box process's group ends together: on SIGTERM (from the parent's end, or a person) the
// signal goes to the whole group, zenity and whatever else was started for the box included.
void EndGroup(int) {
  signal(SIGTERM, SIG_DFL);
  kill(0, SIGTERM);
}

std::string ReadInput() {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() + static_cast<size_t>(n) > kMaxRequest) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

#endif

}  // namespace

std::string EncodeBoxRequest(const BoxRequest& r) {
  // The title and the text as their sizes and bytes, after the parent's id: nothing in either
  // can be taken for the other.
  return std::to_string(r.Parent) + "\n" + std::to_string(r.Title.size()) + "\n" + r.Title +
         std::to_string(r.Text.size()) + "\n" + r.Text;
}

std::optional<BoxRequest> DecodeBoxRequest(std::string_view bytes) {
  const auto number = [&](long& out) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos || end == 0 || end > 18) return false;
    long n = 0;
    for (const char c : bytes.substr(0, end)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    out = n;
    bytes.remove_prefix(end + 1);
    return true;
  };
  const auto field = [&](std::string& out) {
    long size = 0;
    if (!number(size) || static_cast<size_t>(size) > bytes.size()) return false;
    out = std::string(bytes.substr(0, static_cast<size_t>(size)));
    bytes.remove_prefix(static_cast<size_t>(size));
    return true;
  };
  BoxRequest r;
  if (!number(r.Parent) || !field(r.Title) || !field(r.Text) || !bytes.empty()) return std::nullopt;
  return r;
}

bool ShowErrorBox(std::string_view title, std::string_view text, const BoxProgram& program) {
  // Without a display SDL would still start the desktop's dialog program, which has nothing to
  // show on and complains on the standard error stream.
  if (NoDisplayNamed() || DisplayUnreachable() || OwnDisplayLost()) return false;
#if defined(__linux__)
  BoxRequest request{static_cast<long>(getpid()), std::string(title), std::string(text)};
  if (request.Text.size() > kMaxRequest / 2) request.Text.resize(kMaxRequest / 2);
  return RunBoxProcess(program, EncodeBoxRequest(request));
#else
  (void)program;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(title).c_str(),
                                  std::string(text).c_str(), nullptr) == 0;
#endif
}

void ServeErrorBox(const std::function<std::optional<UiTheme>()>& makeTheme) {
#if defined(__linux__)
  struct sigaction end {};
  end.sa_handler = EndGroup;
  sigaction(SIGTERM, &end, nullptr);
  const std::optional<BoxRequest> request = DecodeBoxRequest(ReadInput());
  if (!request || getppid() != static_cast<pid_t>(request->Parent)) std::_Exit(1);
  if (!StartVideo().Ok()) std::_Exit(1);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, request->Title.c_str(), request->Text.c_str(),
                               nullptr) == 0)
    std::_Exit(0);
  // SDL's box is zenity's on Wayland, and a desktop without zenity (KDE's) has none.
  std::optional<UiTheme> theme = makeTheme ? makeTheme() : std::nullopt;
  if (!theme) std::_Exit(1);
  RunMessageWindow(request->Title, request->Text, *theme);
#else
  (void)makeTheme;
  std::_Exit(1);
#endif
}

}  // namespace toolkit
