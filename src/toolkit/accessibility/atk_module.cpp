// The accessibility module's entry points (module.h): a thread of its own serves GLib's default
// main context, on which atk-bridge does its D-Bus work and on which every ATK object lives. The
// program's frames and the window's place arrive from other threads; they are copied under a
// lock and applied on the GLib thread, which turns each frame's changes into ATK's signals, which
// atk-bridge sends to the bus as AT-SPI events.
#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib.h>

#include <algorithm>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/accessibility/atk_objects.h"
#include "toolkit/accessibility/change.h"
#include "toolkit/accessibility/module.h"

namespace toolkit::accessibility::atk {
namespace {

struct FrameCopy {
  std::vector<NodeData> Nodes;
  std::vector<int> Parents;
  std::vector<Change> Changes;
  int Width = 0, Height = 0;
};

struct Module {
  std::string Name, Version;
  RavoA11yHost Host{};

  std::mutex Mu;  // guards the two below
  std::optional<FrameCopy> Pending;
  std::optional<Place> PendingPlace;
  bool Scheduled = false;

  // GLib thread.
  AtkObject* Application = nullptr;
  AtkObject* Frame = nullptr;
  std::unordered_map<uint64_t, AtkObject*> Objects;  // held
};

Module& M() {
  static Module* m = new Module;  // for the life of the process
  return *m;
}

AtkObject* Root() {
  return M().Application;
}
const gchar* ToolkitName() {
  return "ravo-toolkit";
}
const gchar* ToolkitVersion() {
  return M().Version.c_str();
}

void ActOnHost(uint64_t id, int action) {
  const RavoA11yHost& h = M().Host;
  if (h.Act) h.Act(h.Context, id, action);
}

// Gives the parent its new children and tells which left (at their place in the old list) and
// which came (at their place in the new one).
void SetChildren(AtkObject* parent, std::vector<AtkObject*> children) {
  NodeData& d = DataOf(parent);
  const std::vector<AtkObject*> old = std::move(d.Children);
  for (AtkObject* c : children) g_object_ref(c);
  d.Children = children;
  for (size_t i = old.size(); i-- > 0;)
    if (std::find(children.begin(), children.end(), old[i]) == children.end())
      g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), old[i]);
  for (size_t i = 0; i < children.size(); ++i)
    if (std::find(old.begin(), old.end(), children[i]) == old.end())
      g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i), children[i]);
  for (AtkObject* c : old) g_object_unref(c);
}

void Apply(FrameCopy frame) {
  Module& m = M();
  NodeData& frameData = DataOf(m.Frame);
  frameData.W = frame.Width, frameData.H = frame.Height;

  // Objects for the new nodes; the data of the others, but their children, brought up to date.
  std::vector<AtkObject*> objects(frame.Nodes.size(), nullptr);
  std::unordered_map<uint64_t, AtkObject*> kept;
  for (size_t i = 0; i < frame.Nodes.size(); ++i) {
    NodeData& n = frame.Nodes[i];
    const auto it = m.Objects.find(n.Id);
    AtkObject* o = nullptr;
    if (it == m.Objects.end()) {
      o = NewObject(new NodeData(std::move(n)));
    } else {
      o = it->second;
      m.Objects.erase(it);
      NodeData& d = DataOf(o);
      std::vector<AtkObject*> children = std::move(d.Children);
      d = std::move(n);
      d.Children = std::move(children);
    }
    objects[i] = o;
    kept.emplace(DataOf(o).Id, o);
  }
  // Parents, and each node's list of children.
  std::vector<std::vector<AtkObject*>> children(frame.Nodes.size());
  std::vector<AtkObject*> top;
  for (size_t i = 0; i < objects.size(); ++i) {
    const int p = frame.Parents[i];
    AtkObject* parent =
        p >= 0 && static_cast<size_t>(p) < i ? objects[static_cast<size_t>(p)] : m.Frame;
    DataOf(objects[i]).Parent = parent;
    if (parent == m.Frame)
      top.push_back(objects[i]);
    else
      children[static_cast<size_t>(p)].push_back(objects[i]);
  }
  // What is gone is told as it leaves its parent, then made defunct.
  std::vector<AtkObject*> gone;
  for (auto& [id, o] : m.Objects) gone.push_back(o);
  m.Objects = std::move(kept);

  SetChildren(m.Frame, std::move(top));
  for (size_t i = 0; i < objects.size(); ++i) SetChildren(objects[i], std::move(children[i]));
  for (AtkObject* o : gone) {
    MarkDefunct(o);
    g_object_unref(o);
  }

  for (const Change& c : frame.Changes) {
    const auto it = m.Objects.find(c.Id);
    if (it == m.Objects.end()) continue;
    AtkObject* o = it->second;
    switch (c.Kind) {
      case ChangeKind::Children:
        break;  // told above
      case ChangeKind::Name:
        NotifyName(o);
        break;
      case ChangeKind::Description:
        NotifyDescription(o);
        break;
      case ChangeKind::State:
        NotifyState(o, c.State, c.On);
        break;
      case ChangeKind::Text:
        NotifyText(o, c.Old, c.Text);
        break;
      case ChangeKind::Focus:
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        atk_focus_tracker_notify(o);
        G_GNUC_END_IGNORE_DEPRECATIONS
        break;
      case ChangeKind::Announce:
        // A status region says its text anew: it is shown again (what a screen reader
        // presents of a notification), and its text is its labels'.
        atk_object_notify_state_change(o, ATK_STATE_SHOWING, FALSE);
        atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
        break;
    }
  }
}

void ApplyPlace(const Place& place) {
  Module& m = M();
  Place& now = CurrentPlace();
  const bool wasActive = now.Active;
  now = place;
  if (place.Active != wasActive) NotifyActive(m.Frame, place.Active);
}

gboolean ApplyPending(gpointer) {
  Module& m = M();
  std::optional<FrameCopy> frame;
  std::optional<Place> place;
  {
    std::lock_guard lock(m.Mu);
    frame.swap(m.Pending);
    place.swap(m.PendingPlace);
    m.Scheduled = false;
  }
  if (place) ApplyPlace(*place);
  if (frame) Apply(std::move(*frame));
  return G_SOURCE_REMOVE;
}

// Under Mu: makes sure the GLib thread takes what is pending.
void Schedule(Module& m) {
  if (m.Scheduled) return;
  m.Scheduled = true;
  g_idle_add(ApplyPending, nullptr);
}

void Serve(std::promise<int>* started) {
  Module& m = M();
  // The default context is this thread's for good: only it dispatches what is scheduled.
  GMainContext* context = g_main_context_default();
  g_main_context_acquire(context);
  AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = Root;
  util->get_toolkit_name = ToolkitName;
  util->get_toolkit_version = ToolkitVersion;

  auto* app = new NodeData;
  app->Role = kApplicationRole;
  app->Name = m.Name;
  m.Application = NewObject(app);
  auto* frame = new NodeData;
  frame->Role = kFrameRole;
  frame->Name = m.Name;
  frame->Parent = m.Application;
  m.Frame = NewObject(frame);
  app->Children.push_back(ATK_OBJECT(g_object_ref(m.Frame)));
  SetHost(ActOnHost);

  const int failed = atk_bridge_adaptor_init(nullptr, nullptr);
  started->set_value(failed);
  if (failed) return;
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  g_main_loop_run(loop);
}

}  // namespace
}  // namespace toolkit::accessibility::atk

namespace atkns = toolkit::accessibility::atk;

extern "C" __attribute__((visibility("default"))) int RavoA11yStart(const char* name,
                                                                    const char* version,
                                                                    RavoA11yHost host) {
  try {
    atkns::Module& m = atkns::M();
    if (m.Application) return 0;
    m.Name = name ? name : "";
    m.Version = version ? version : "";
    m.Host = host;
    std::promise<int> started;
    std::future<int> result = started.get_future();
    std::thread(atkns::Serve, &started).detach();
    return result.get();
  } catch (const std::exception&) {
    return 1;  // nothing may unwind into the program, whose runtime is not the module's
  }
}

extern "C" __attribute__((visibility("default"))) void RavoA11yPublish(const RavoA11yFrame* frame) {
  try {
    atkns::FrameCopy copy;
    copy.Width = frame->Width, copy.Height = frame->Height;
    copy.Nodes.reserve(frame->NodeCount);
    copy.Parents.reserve(frame->NodeCount);
    for (size_t i = 0; i < frame->NodeCount; ++i) {
      const RavoA11yNode& n = frame->Nodes[i];
      atkns::NodeData d;
      d.Id = n.Id, d.Role = n.Role, d.States = n.States, d.Level = n.Level;
      d.Name = n.Name ? n.Name : "", d.Description = n.Description ? n.Description : "";
      d.X = n.X, d.Y = n.Y, d.W = n.W, d.H = n.H;
      copy.Nodes.push_back(std::move(d));
      copy.Parents.push_back(n.Parent);
    }
    for (size_t i = 0; i < frame->ChangeCount; ++i) {
      const RavoA11yChange& c = frame->Changes[i];
      copy.Changes.push_back({static_cast<toolkit::accessibility::ChangeKind>(c.Kind), c.Id,
                              c.State, c.On != 0, c.Text ? c.Text : "", c.Old ? c.Old : ""});
    }
    atkns::Module& m = atkns::M();
    std::lock_guard lock(m.Mu);
    if (m.Pending) {
      // A frame not applied yet: its events go out with this one's tree.
      std::vector<toolkit::accessibility::Change> events = std::move(m.Pending->Changes);
      events.insert(events.end(), copy.Changes.begin(), copy.Changes.end());
      copy.Changes = std::move(events);
    }
    m.Pending = std::move(copy);
    atkns::Schedule(m);
  } catch (const std::exception&) {
  }
}

extern "C" __attribute__((visibility("default"))) void RavoA11yMove(const RavoA11yPlace* place) {
  try {
    atkns::Module& m = atkns::M();
    std::lock_guard lock(m.Mu);
    m.PendingPlace =
        atkns::Place{place->X, place->Y, place->PxPerUnit, place->Known != 0, place->Active != 0};
    atkns::Schedule(m);
  } catch (const std::exception&) {
  }
}
