/*
 * Acts as an AT-SPI client for the tests: it copies another process's accessible tree into a flat
 * list, performs actions on its nodes and records its events as text lines. AccessibilityBus comes
 * first, since it starts the buses, points the environment at them and initialises libatspi.
 * ReadTree finds the application by pid and walks it; the nodes hold references that Release gives
 * back. Events reach Heard while the GLib main context runs, which Serve does for the waiting
 * functions.
 */
#include "accessibility/atspi_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "support/environment.h"

namespace ravo::testing {

using namespace std::chrono_literals;

namespace {

// Takes over a string that the caller must free; null becomes empty, so a failed query reads as
// "".
std::string Take(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// Callers also set their pointer to null afterwards, because GLib wants an empty error slot for
// the next call.
void Drop(GError* e) {
  if (e) g_error_free(e);
}

// Appends the node before its children, so the list is in depth-first order and Depth alone tells
// the nesting. A query that fails leaves an empty or default value and the walk goes on, as an
// object may vanish while it is read.
void Walk(AtspiAccessible* o, int depth, std::vector<Seen>& out) {
  GError* e = nullptr;
  Seen s;
  // This reference outlives the walk and is the one that Release drops.
  s.Object = static_cast<AtspiAccessible*>(g_object_ref(o));
  s.Depth = depth;
  s.Role = Take(atspi_accessible_get_role_name(o, &e));
  Drop(e), e = nullptr;
  s.Name = Take(atspi_accessible_get_name(o, &e));
  Drop(e), e = nullptr;
  s.Description = Take(atspi_accessible_get_description(o, &e));
  Drop(e), e = nullptr;
  AtspiStateSet* states = atspi_accessible_get_state_set(o);
  if (GArray* all = states ? atspi_state_set_get_states(states) : nullptr) {
    for (guint i = 0; i < all->len; ++i) {
      const auto st = g_array_index(all, AtspiStateType, i);
      GEnumClass* k = G_ENUM_CLASS(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
      GEnumValue* v = g_enum_get_value(k, st);
      if (v) s.States.emplace_back(v->value_nick);
      g_type_class_unref(k);
    }
    g_array_free(all, TRUE);
  }
  if (states) g_object_unref(states);
  // A width of -1 marks a node without extents; Transcript then leaves them out.
  s.X = s.Y = s.W = s.H = -1;
  if (AtspiComponent* c = atspi_accessible_get_component_iface(o)) {
    if (AtspiRect* r = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, &e)) {
      s.X = r->x, s.Y = r->y, s.W = r->width, s.H = r->height;
      g_free(r);
    }
    Drop(e), e = nullptr;
    g_object_unref(c);
  }
  if (AtspiAction* a = atspi_accessible_get_action_iface(o)) {
    const gint n = atspi_action_get_n_actions(a, &e);
    Drop(e), e = nullptr;
    for (gint i = 0; i < n; ++i) {
      s.Actions.push_back(Take(atspi_action_get_action_name(a, i, &e)));
      Drop(e), e = nullptr;
    }
    g_object_unref(a);
  }
  out.push_back(std::move(s));
  const gint n = atspi_accessible_get_child_count(o, &e);
  Drop(e), e = nullptr;
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* c = atspi_accessible_get_child_at_index(o, i, &e);
    Drop(e), e = nullptr;
    if (!c) continue;
    Walk(c, depth + 1, out);
    // Walk took its own reference to the child, so this one can go.
    g_object_unref(c);
  }
}

// Returns a reference that the caller must drop, or null when no application on the desktop has
// this pid.
AtspiAccessible* ApplicationOf(pid_t pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  GError* e = nullptr;
  const gint n = atspi_accessible_get_child_count(desktop, &e);
  Drop(e), e = nullptr;
  for (gint i = 0; i < n && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &e);
    Drop(e), e = nullptr;
    if (!app) continue;
    if (static_cast<pid_t>(atspi_accessible_get_process_id(app, &e)) == pid)
      found = app;
    else
      g_object_unref(app);
    Drop(e), e = nullptr;
  }
  g_object_unref(desktop);
  return found;
}

std::string Describe(AtspiAccessible* o) {
  if (!o) return "?";
  GError* e = nullptr;
  std::string role = Take(atspi_accessible_get_role_name(o, &e));
  Drop(e), e = nullptr;
  std::string name = Take(atspi_accessible_get_name(o, &e));
  Drop(e);
  return role + " '" + name + "'";
}

// Turns an event into a line such as "object:state-changed:focused(1) push button 'OK'", followed
// by the payload: an accessible in angle brackets or a string in double quotes.
void Heard(AtspiEvent* event, void* data) {
  // The listener's callback owns the event.
  const std::unique_ptr<AtspiEvent, void (*)(AtspiEvent*)> owned(
      event, [](AtspiEvent* ev) { g_boxed_free(ATSPI_TYPE_EVENT, ev); });
  auto* events = static_cast<Events*>(data);
  GError* e = nullptr;
  AtspiAccessible* app =
      event->source ? atspi_accessible_get_application(event->source, &e) : nullptr;
  Drop(e), e = nullptr;
  // The listener hears other applications on the bus too, so the source's process decides; -1
  // stands for an unknown one and matches no real pid.
  const pid_t pid = app ? static_cast<pid_t>(atspi_accessible_get_process_id(app, &e)) : -1;
  Drop(e);
  if (app) g_object_unref(app);
  if (pid != events->Pid) return;
  std::string line = std::string(event->type) + "(" + std::to_string(event->detail1) + ") " +
                     Describe(event->source);
  if (G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE)) {
    line +=
        " <" + Describe(static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data))) + ">";
  } else if (G_VALUE_HOLDS_STRING(&event->any_data)) {
    const gchar* s = g_value_get_string(&event->any_data);
    line += std::string(" \"") + (s ? s : "") + "\"";
  }
  events->Lines.push_back(line);
}

}  // namespace

const devkit::SessionBus& AccessibilityBus() {
  // Started once, on the first call, and never deleted, so the reference stays good until the
  // process ends. A failure exits the whole test program.
  static devkit::SessionBus* bus = [] {
    base::Result<devkit::SessionBus> started = devkit::StartSessionBus();
    if (!started.Ok()) {
      fprintf(stderr, "%s\n", started.Error->Text.c_str());
      std::exit(1);
    }
    auto* b = new devkit::SessionBus(std::move(started.Value));
    const base::Result<void> a11y = devkit::StartAccessibilityBus(*b);
    // Holds the first failure of the two steps, so that one check covers both.
    const base::Result<void> on = a11y.Ok() ? devkit::SetAccessibilityEnabled(*b, true) : a11y;
    if (!on.Ok()) {
      fprintf(stderr, "%s\n", on.Error->Text.c_str());
      std::exit(1);
    }
    // Must precede atspi_init, which looks for the bus through the environment.
    SetEnvironment(devkit::SessionBusEnv(*b));
    // The client finds the accessibility bus through the session bus, not an X display's.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (atspi_init() < 0) {
      fprintf(stderr, "atspi_init failed\n");
      std::exit(1);
    }
    return b;
  }();
  return *bus;
}

bool Seen::Has(const std::string& state) const {
  return std::find(States.begin(), States.end(), state) != States.end();
}

std::vector<Seen> ReadTree(pid_t pid) {
  std::vector<Seen> out;
  AtspiAccessible* app = ApplicationOf(pid);
  if (!app) return out;
  // libatspi caches what it has read; without this a second read could show old names and states.
  atspi_accessible_clear_cache(app);
  Walk(app, 0, out);
  g_object_unref(app);
  return out;
}

std::vector<Seen> ReadTreeWhen(pid_t pid,
                               const std::function<bool(const std::vector<Seen>&)>& ready,
                               std::chrono::milliseconds timeout) {
  const auto end = base::Clock::now() + timeout;
  for (;;) {
    std::vector<Seen> tree = ReadTree(pid);
    // The tree also comes back when time runs out, so callers must test it again. Readiness is
    // tested before the clock, which gives even a zero timeout one read.
    if (ready(tree) || base::Clock::now() > end) return tree;
    Release(tree);
    Serve(100ms);
  }
}

std::string Transcript(const std::vector<Seen>& tree) {
  std::string out;
  for (const Seen& s : tree) {
    out += std::string(static_cast<size_t>(2 * s.Depth), ' ') + "[" + s.Role + "] '" + s.Name + "'";
    if (!s.Description.empty()) out += " (" + s.Description + ")";
    std::string states;
    for (const std::string& st : s.States) states += (states.empty() ? "" : ",") + st;
    out += " " + states;
    if (s.W >= 0) {
      out += " (" + std::to_string(s.X) + "," + std::to_string(s.Y) + " " + std::to_string(s.W) +
             "x" + std::to_string(s.H) + ")";
    }
    for (const std::string& a : s.Actions) out += " " + a;
    out += "\n";
  }
  return out;
}

// Clearing the list makes a second call harmless, but pointers from FindSeen into it are dead
// afterwards.
void Release(std::vector<Seen>& tree) {
  for (Seen& s : tree) g_object_unref(s.Object);
  tree.clear();
}

// The first match in walk order, or null; the pointer is into `tree` and lasts only as long as its
// elements.
const Seen* FindSeen(const std::vector<Seen>& tree, const std::string& role,
                     const std::string& name) {
  for (const Seen& s : tree)
    if (s.Role == role && s.Name == name) return &s;
  return nullptr;
}

// Runs the first action with this name. False means no action interface, no such action, or a call
// that failed.
bool DoAction(const Seen& node, const std::string& name) {
  AtspiAction* a = atspi_accessible_get_action_iface(node.Object);
  if (!a) return false;
  GError* e = nullptr;
  bool done = false;
  const gint n = atspi_action_get_n_actions(a, &e);
  Drop(e), e = nullptr;
  for (gint i = 0; i < n && !done; ++i) {
    if (Take(atspi_action_get_action_name(a, i, &e)) == name)
      done = atspi_action_do_action(a, i, &e);
    Drop(e), e = nullptr;
  }
  g_object_unref(a);
  return done;
}

std::string TextOf(const Seen& node) {
  AtspiText* t = atspi_accessible_get_text_iface(node.Object);
  if (!t) return "";
  GError* e = nullptr;
  // An end offset of -1 asks for the text up to its end.
  std::string out = Take(atspi_text_get_text(t, 0, -1, &e));
  Drop(e);
  g_object_unref(t);
  return out;
}

Events::Events(pid_t pid, const std::vector<std::string>& types) : Pid(pid), Types(types) {
  // The listener keeps `this` as a bare pointer, so the object must stay at its address until the
  // destructor has deregistered every type.
  Listener = atspi_event_listener_new(Heard, this, nullptr);
  for (const std::string& t : Types) atspi_event_listener_register(Listener, t.c_str(), nullptr);
}

Events::~Events() {
  for (const std::string& t : Types) atspi_event_listener_deregister(Listener, t.c_str(), nullptr);
  g_object_unref(Listener);
}

bool Events::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                     std::chrono::milliseconds timeout) {
  const auto end = base::Clock::now() + timeout;
  // Looks at all lines since construction or the last clear, so an event heard before the call
  // counts too.
  while (!done(Lines)) {
    if (base::Clock::now() > end) return false;
    Serve(20ms);
  }
  return true;
}

void Serve(std::chrono::milliseconds time) {
  const auto end = base::Clock::now() + time;
  while (base::Clock::now() < end) {
    // FALSE keeps each pass from blocking: what is pending is dispatched, then the thread sleeps
    // briefly until the time is up.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace ravo::testing
