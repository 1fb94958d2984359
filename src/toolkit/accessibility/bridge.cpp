#include "toolkit/accessibility/bridge.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/beside_program.h"
#include "base/dbus_library.h"
#include "toolkit/accessibility/module.h"
#include "toolkit/accessibility/tree.h"
#include "toolkit/window.h"
#include "toolkit/x_position.h"

namespace toolkit {
namespace accessibility {
namespace {

constexpr char kBusName[] = "org.a11y.Bus";
constexpr char kBusPath[] = "/org/a11y/bus";
constexpr char kStatus[] = "org.a11y.Status";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// One boolean property of org.a11y.Status; false when the bus launcher does not answer (it is
// never started for this: the call does not activate it).
bool Property(const base::DbusLibrary& d, DBusConnection* c, const char* name) {
  DBusMessage* call = d.NewMethodCall(kBusName, kBusPath, kProperties, "Get");
  if (!call) return false;
  const char* iface = kStatus;
  d.AppendArgs(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  d.SetAutoStart(call, FALSE);
  DBusError error;
  d.ErrorInit(&error);
  DBusMessage* reply = d.SendWithReplyAndBlock(c, call, 2000, &error);
  d.MessageUnref(call);
  d.ErrorFree(&error);
  if (!reply) return false;
  bool on = false;
  DBusMessageIter it, variant;
  if (d.IterInit(reply, &it) && d.IterType(&it) == DBUS_TYPE_VARIANT) {
    d.IterRecurse(&it, &variant);
    if (d.IterType(&variant) == DBUS_TYPE_BOOLEAN) {
      dbus_bool_t value = FALSE;
      d.IterBasic(&variant, &value);
      on = value != FALSE;
    }
  }
  d.MessageUnref(reply);
  return on;
}

bool Enabled(const base::DbusLibrary& d, DBusConnection* c) {
  return Property(d, c, "IsEnabled") || Property(d, c, "ScreenReaderEnabled");
}

// The module, once loaded.
struct Module {
  RavoA11yPublishFn Publish = nullptr;
  RavoA11yMoveFn Move = nullptr;
};

struct Shared {
  std::string Name;
  std::function<void()> Wake;  // asks the window for a frame
  std::atomic<bool> Listening{false};
  Module M;  // set before Listening turns true, never changed after

  // What the module asked for, taken by the next frame.
  std::mutex RequestsMu;
  std::vector<std::pair<uint64_t, int>> Requests;

  // Frame-loop thread.
  Tree Last;
  int Width = 0, Height = 0, LastWidth = -1, LastHeight = -1;

  // Entry thread.
  std::optional<RavoA11yPlace> Told;
};

Shared& State() {
  static Shared* s = new Shared;  // lives as long as the process; threads may use it to the end
  return *s;
}

void Act(void*, uint64_t id, int action) {
  Shared& s = State();
  {
    std::lock_guard lock(s.RequestsMu);
    s.Requests.emplace_back(id, action);
  }
  if (s.Wake) s.Wake();
}

#ifndef RAVO_ACCESSIBILITY_MODULE
#define RAVO_ACCESSIBILITY_MODULE "ravo-accessibility.so"
#endif

// Loads the module from the folder that the build put it in, relative to the program's own file
// (never from a search path or the environment), and starts it.
bool LoadModule(Shared& s) {
  const base::Result<std::filesystem::path> found = base::BesideProgram(RAVO_ACCESSIBILITY_MODULE);
  if (!found.Ok()) return false;
  const std::filesystem::path& path = found.Value;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "accessibility: cannot load %s",
                why ? why : path.c_str());
    return false;
  }
  auto start = reinterpret_cast<RavoA11yStartFn>(dlsym(lib, kStartEntry));
  s.M.Publish = reinterpret_cast<RavoA11yPublishFn>(dlsym(lib, kPublishEntry));
  s.M.Move = reinterpret_cast<RavoA11yMoveFn>(dlsym(lib, kMoveEntry));
  if (!start || !s.M.Publish || !s.M.Move) return false;
  return start(s.Name.c_str(), "0.1", RavoA11yHost{nullptr, Act}) == 0;
}

// The watcher: asks once, then waits for the status to change, until accessibility is enabled
// (the module is loaded and the watch ends) or the bus goes away.
void Watch() {
  Shared& s = State();
  // The libdbus that SDL has loaded anyway.
  const base::DbusLibrary* d = base::LoadDbus();
  if (!d) return;
  DBusError error;
  d->ErrorInit(&error);
  DBusConnection* c = d->BusGetPrivate(DBUS_BUS_SESSION, &error);
  d->ErrorFree(&error);
  if (!c) return;
  d->SetExitOnDisconnect(c, FALSE);
  d->AddMatch(c,
              "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
              "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
              nullptr);
  d->AddMatch(c,
              "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
              "member='NameOwnerChanged',arg0='org.a11y.Bus'",
              nullptr);
  bool on = Enabled(*d, c);
  while (!on) {
    if (!d->ReadWrite(c, -1)) break;  // the bus went away
    bool ask = false;
    while (DBusMessage* m = d->PopMessage(c)) {
      ask = ask || d->IsSignal(m, kProperties, "PropertiesChanged") ||
            d->IsSignal(m, "org.freedesktop.DBus", "NameOwnerChanged");
      d->MessageUnref(m);
    }
    if (ask) on = Enabled(*d, c);
  }
  d->Close(c);
  d->Unref(c);
  if (!on || !LoadModule(s)) return;
  s.Listening.store(true);
  if (s.Wake) s.Wake();
}

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool Listening() {
  return State().Listening.load(std::memory_order_acquire);
}

void BeginFrame(Ops& ops, InputState& in, int width, int height) {
  Shared& s = State();
  ops.Describe = Listening();
  if (!ops.Describe) return;
  s.Width = width, s.Height = height;
  std::vector<std::pair<uint64_t, int>> requests;
  {
    std::lock_guard lock(s.RequestsMu);
    requests.swap(s.Requests);
  }
  for (const auto& [id, action] : requests) {
    const int at = Find(s.Last, id);
    if (at < 0) continue;
    ClickState* target = s.Last.Nodes[static_cast<size_t>(at)].Node.Click;
    if (!target) continue;
    bool onScreen = false;
    for (const OpInputArea& a : in.Areas) onScreen = onScreen || a.Target == target;
    if (!onScreen) continue;
    if (action == 0) {
      ++target->PendingClicks;
      in.Clicked.push_back(target);
    } else {
      FocusButton(in, target);
    }
  }
}

void EndFrame(const Ops& ops) {
  Shared& s = State();
  if (!ops.Describe || !Listening()) return;
  Tree tree = BuildTree(ops);
  if (tree == s.Last && s.Width == s.LastWidth && s.Height == s.LastHeight) return;
  const std::vector<Change> changes = Diff(s.Last, tree);
  std::vector<RavoA11yNode> nodes;
  nodes.reserve(tree.Nodes.size());
  for (const TreeNode& n : tree.Nodes) {
    nodes.push_back({n.Id, n.Parent, static_cast<int>(n.Node.Role), n.Node.States, n.Node.Level,
                     n.Node.Name.c_str(), n.Node.Description.c_str(), n.X, n.Y, n.W, n.H});
  }
  std::vector<RavoA11yChange> events;
  events.reserve(changes.size());
  for (const Change& c : changes) {
    events.push_back(
        {static_cast<int>(c.Kind), c.Id, c.State, c.On ? 1 : 0, c.Text.c_str(), c.Old.c_str()});
  }
  const RavoA11yFrame frame{nodes.data(),  nodes.size(), events.data(),
                            events.size(), s.Width,      s.Height};
  s.M.Publish(&frame);
  s.Last = std::move(tree);
  s.LastWidth = s.Width, s.LastHeight = s.Height;
}

void NoteWindow(SDL_Window* window, float pxPerPoint) {
  Shared& s = State();
  if (!Listening() || !window) return;
  RavoA11yPlace place{0, 0, pxPerPoint > 0 ? pxPerPoint : 1.0, 0, 0};
  if (const std::optional<ScreenPoint> at = XRootPosition(window))
    place.X = at->X, place.Y = at->Y, place.Known = 1;
  place.Active = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  if (s.Told && s.Told->X == place.X && s.Told->Y == place.Y &&
      s.Told->PxPerUnit == place.PxPerUnit && s.Told->Known == place.Known &&
      s.Told->Active == place.Active)
    return;
  s.Told = place;
  s.M.Move(&place);
}

}  // namespace accessibility

void StartAccessibility(Window& w, std::string name) {
  accessibility::Shared& s = accessibility::State();
  if (s.Wake) return;  // once per process
  s.Name = std::move(name);
  s.Wake = [&w] { Invalidate(w); };
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::string_view(off) == "1") return;
  // No session bus, nobody to listen: nothing more is done.
  if (!accessibility::Set("DBUS_SESSION_BUS_ADDRESS")) return;
  std::thread(accessibility::Watch).detach();
}

}  // namespace toolkit
