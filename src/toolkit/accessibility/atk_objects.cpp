/*
 * Answers ATK's questions about the screen from plain records. The module fills a NodeData,
 * NewObject wraps it in the GObject type that suits its role, and the functions set in the class
 * and interface tables read that record when ATK calls them. Requests go the other way, as a
 * node's id and an action number through the function given to SetHost. The Notify functions only
 * emit signals, so the data has to be changed before they are called. The window's place and the
 * host function are shared by all objects without a lock, which relies on everything running on
 * the GLib thread.
 */
#include "toolkit/accessibility/atk_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/accessible_node.h"

namespace toolkit::accessibility::atk {
namespace {

// Null until SetHost is called; until then GrabFocus and DoAction answer FALSE.
ActFunction gAct = nullptr;

Place& ThePlace() {
  static Place place;
  return place;
}

}  // namespace
}  // namespace toolkit::accessibility::atk

namespace atkns = toolkit::accessibility::atk;

// The GObject types, in GLib's C style. One instance record for all: the object and its data.
// RavoAtkObject is the application (no component); RavoAtkWidget adds the component (extents,
// focus), RavoAtkButton the action "click", RavoAtkText the text of labels, headings and status
// regions, RavoAtkFrame the window's signals.
struct RavoAtkObject {
  // Must stay first: a GObject pointer is the address of the whole record, and the casts to and
  // from RavoAtkObject depend on that.
  AtkObject Parent;
  // Owned by the object: null from ravo_atk_object_init until NewObject sets it, deleted in
  // Finalize.
  atkns::NodeData* Data;
};
struct RavoAtkObjectClass {
  AtkObjectClass Parent;
};
using RavoAtkWidget = RavoAtkObject;
using RavoAtkWidgetClass = RavoAtkObjectClass;
using RavoAtkButton = RavoAtkObject;
using RavoAtkButtonClass = RavoAtkObjectClass;
using RavoAtkText = RavoAtkObject;
using RavoAtkTextClass = RavoAtkObjectClass;
using RavoAtkFrame = RavoAtkObject;
using RavoAtkFrameClass = RavoAtkObjectClass;

namespace {

using atkns::NodeData;
using toolkit::AccessibleRole;
namespace state = toolkit::accessible_state;

// Data is not tested for null, so this holds only once NewObject has set it. Interface pointers
// such as AtkComponent* work too, as in GObject they point at the instance itself.
NodeData& D(gpointer object) {
  return *reinterpret_cast<RavoAtkObject*>(object)->Data;
}

// The module's own two roles are picked out before the number is read as an AccessibleRole. A
// number in neither list ends as ATK_ROLE_UNKNOWN.
AtkRole RoleOf(int role) {
  switch (role) {
    case atkns::kApplicationRole:
      return ATK_ROLE_APPLICATION;
    case atkns::kFrameRole:
      return ATK_ROLE_FRAME;
    default:
      break;
  }
  switch (static_cast<AccessibleRole>(role)) {
    case AccessibleRole::Group:
      return ATK_ROLE_PANEL;
    case AccessibleRole::Heading:
      return ATK_ROLE_HEADING;
    case AccessibleRole::Label:
      return ATK_ROLE_LABEL;
    case AccessibleRole::PushButton:
      return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::ToggleButton:
      return ATK_ROLE_TOGGLE_BUTTON;
    case AccessibleRole::RadioButton:
      return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::ProgressBar:
      return ATK_ROLE_PROGRESS_BAR;
    case AccessibleRole::Status:
      return ATK_ROLE_NOTIFICATION;
  }
  return ATK_ROLE_UNKNOWN;
}

// The toolkit's state bits and the ATK states they are told as.
constexpr struct {
  // Used in two ways: RefStateSet tests each bit against the node's mask, NotifyState looks for
  // the one bit that changed. A bit without a row here reaches ATK by neither.
  uint32_t Bit;
  AtkStateType Atk;
} kStates[] = {
    {state::kFocusable, ATK_STATE_FOCUSABLE}, {state::kFocused, ATK_STATE_FOCUSED},
    {state::kChecked, ATK_STATE_CHECKED},     {state::kBusy, ATK_STATE_BUSY},
    {state::kSelected, ATK_STATE_SELECTED},
};

bool Checkable(int role) {
  return role == static_cast<int>(AccessibleRole::ToggleButton) ||
         role == static_cast<int>(AccessibleRole::RadioButton);
}

// --- AtkObject ---------------------------------------------------------------------------------

const gchar* GetName(AtkObject* o) {
  // Points into the node's own string, so it is good only until the next frame replaces the data.
  return D(o).Name.c_str();
}
const gchar* GetDescription(AtkObject* o) {
  return D(o).Description.c_str();
}
AtkObject* GetParent(AtkObject* o) {
  return D(o).Parent;
}
gint GetNChildren(AtkObject* o) {
  const NodeData& d = D(o);
  return d.Defunct ? 0 : static_cast<gint>(d.Children.size());
}
// The caller gets a reference of its own and has to drop it. A defunct object or an index out of
// range gives null.
AtkObject* RefChild(AtkObject* o, gint i) {
  const NodeData& d = D(o);
  if (d.Defunct || i < 0 || static_cast<size_t>(i) >= d.Children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(d.Children[static_cast<size_t>(i)]));
}
// Searches the parent's list by pointer. The answer is -1 for the application, for an object
// without a parent, and while a new object has its parent set but is not yet in that parent's
// list, as happens midway through the module's Apply.
gint GetIndexInParent(AtkObject* o) {
  const NodeData& d = D(o);
  if (d.Role == atkns::kApplicationRole) return -1;
  if (!d.Parent) return -1;
  const std::vector<AtkObject*>& siblings = D(d.Parent).Children;
  const auto it = std::find(siblings.begin(), siblings.end(), o);
  return it == siblings.end() ? -1 : static_cast<gint>(it - siblings.begin());
}
AtkRole GetRole(AtkObject* o) {
  return RoleOf(D(o).Role);
}

// Builds a new set at each call, which the caller owns. The order of the early returns matters: a
// defunct object says DEFUNCT and nothing else, the application has no states, and the frame takes
// ACTIVE from the window's place, not from its States.
AtkStateSet* RefStateSet(AtkObject* o) {
  AtkStateSet* set = atk_state_set_new();
  const NodeData& d = D(o);
  if (d.Defunct) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  if (d.Role == atkns::kApplicationRole) return set;
  // The frame and each live node get these four whatever their bits say.
  for (AtkStateType s :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
    atk_state_set_add_state(set, s);
  if (d.Role == atkns::kFrameRole) {
    atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
    if (atkns::CurrentPlace().Active) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
    return set;
  }
  // Told whether the button is on or off, so that a reader can tell "not checked" from "cannot be
  // checked".
  if (Checkable(d.Role)) atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
  for (const auto& s : kStates)
    if (d.States & s.Bit) atk_state_set_add_state(set, s.Atk);
  return set;
}

// The record and both strings are allocated with GLib because the receiver frees the whole list
// with GLib. The head may change when the list was empty, so callers must keep the returned
// pointer.
AtkAttributeSet* Attribute(AtkAttributeSet* set, const char* name, const char* value) {
  auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  a->name = g_strdup(name);
  a->value = g_strdup(value);
  return g_slist_append(set, a);
}

AtkAttributeSet* GetAttributes(AtkObject* o) {
  const NodeData& d = D(o);
  AtkAttributeSet* set = Attribute(nullptr, "toolkit", "ravo");
  // Level 0 means none is set, and the attribute is then left out.
  if (d.Role == static_cast<int>(AccessibleRole::Heading) && d.Level > 0) {
    const std::string level = std::to_string(d.Level);
    set = Attribute(set, "level", level.c_str());
  }
  if (d.Role == static_cast<int>(AccessibleRole::Status)) {
    // A live region, said whole when it changes (as ARIA's role="status").
    set = Attribute(set, "live", "polite");
    set = Attribute(set, "container-live", "polite");
    set = Attribute(set, "atomic", "true");
    set = Attribute(set, "container-atomic", "true");
  }
  return set;
}

// Radio buttons of one group are members of it: "1 of 3".
AtkRelationSet* RefRelationSet(AtkObject* o) {
  AtkRelationSet* set = atk_relation_set_new();
  const NodeData& d = D(o);
  if (d.Defunct || d.Role != static_cast<int>(AccessibleRole::RadioButton) || !d.Parent) return set;
  std::vector<AtkObject*> members;
  // The group is the parent's children of the same role, this button included, wherever they
  // stand: under a parent with a label and three radio buttons, each button lists three members.
  for (AtkObject* sibling : D(d.Parent).Children)
    if (D(sibling).Role == d.Role) members.push_back(sibling);
  AtkRelation* r =
      atk_relation_new(members.data(), static_cast<gint>(members.size()), ATK_RELATION_MEMBER_OF);
  atk_relation_set_add(set, r);
  // The set holds its own reference, so the one from atk_relation_new is dropped.
  g_object_unref(r);
  return set;
}

void Finalize(GObject* o);

// --- AtkComponent --------------------------------------------------------------------------------

// The node's rectangle in the coordinates asked for. On X11 the screen's are px from the screen's
// corner; where the window's position is unknown (Wayland), the window's own coordinates serve
// for both, in the compositor's units (px / buffer scale).
void Extents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType type) {
  const NodeData& d = D(c);
  const atkns::Place& p = atkns::CurrentPlace();
  const double unit = p.PxPerUnit > 0 ? p.PxPerUnit : 1;
  // Nodes are placed in px of the drawing area, not of their parent. For ATK_XY_PARENT the
  // parent's corner is therefore taken off: x 120 in a parent at 100 gives 20. Directly under the
  // frame there is nothing to take off.
  int px = d.X, py = d.Y;
  if (type == ATK_XY_PARENT && d.Parent && D(d.Parent).Role != atkns::kApplicationRole &&
      D(d.Parent).Role != atkns::kFrameRole)
    px -= D(d.Parent).X, py -= D(d.Parent).Y;
  // Only the node's px are scaled; the window's corner is added afterwards as it is. With
  // PxPerUnit 1.5, x 300 becomes 200, and with a known window at 50 the screen's x is 250.
  const auto scale = [&](int v) { return static_cast<gint>(std::lround(v / unit)); };
  gint ox = 0, oy = 0;
  if (type == ATK_XY_SCREEN && p.Known) ox = p.X, oy = p.Y;
  if (x) *x = ox + scale(px);
  if (y) *y = oy + scale(py);
  if (w) *w = scale(d.W);
  if (h) *h = scale(d.H);
}

// TRUE means that the request was passed on, not that the focus has moved: the program queues it
// for a later frame.
gboolean GrabFocus(AtkComponent* c) {
  const NodeData& d = D(c);
  if (!(d.States & state::kFocusable) || !atkns::gAct) return FALSE;
  atkns::gAct(d.Id, 1);
  return TRUE;
}

AtkLayer GetLayer(AtkComponent* c) {
  return D(c).Role == atkns::kFrameRole ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

// Goes depth first: the first child whose rectangle holds the point wins, and the deepest match
// within it is returned with a reference for the caller. Right and bottom edges lie outside, so a
// child at x 10 with width 20 covers 10 to 29. Null means that no child is there, even if the
// point is inside this component.
AtkObject* RefAtPoint(AtkComponent* c, gint x, gint y, AtkCoordType type) {
  for (AtkObject* child : D(c).Children) {
    if (!ATK_IS_COMPONENT(child)) continue;
    gint cx = 0, cy = 0, cw = 0, ch = 0;
    Extents(ATK_COMPONENT(child), &cx, &cy, &cw, &ch, type);
    if (x >= cx && x < cx + cw && y >= cy && y < cy + ch) {
      AtkObject* inner = RefAtPoint(ATK_COMPONENT(child), x, y, type);
      return inner ? inner : ATK_OBJECT(g_object_ref(child));
    }
  }
  return nullptr;
}

void ComponentInit(AtkComponentIface* iface) {
  iface->get_extents = Extents;
  iface->grab_focus = GrabFocus;
  iface->get_layer = GetLayer;
  iface->ref_accessible_at_point = RefAtPoint;
}

// --- AtkAction -----------------------------------------------------------------------------------

gint NActions(AtkAction*) {
  return 1;
}
// As with GrabFocus, TRUE says only that the click was passed on. The button's only action has
// index 0.
gboolean DoAction(AtkAction* a, gint i) {
  if (i != 0 || !atkns::gAct || D(a).Defunct) return FALSE;
  atkns::gAct(D(a).Id, 0);
  return TRUE;
}
const gchar* ActionName(AtkAction*, gint i) {
  return i == 0 ? "click" : nullptr;
}
const gchar* ActionDescription(AtkAction*, gint i) {
  return i == 0 ? "Does what a click on the button does" : nullptr;
}

void ActionInit(AtkActionIface* iface) {
  iface->get_n_actions = NActions;
  iface->do_action = DoAction;
  iface->get_name = ActionName;
  iface->get_localized_name = ActionName;
  iface->get_description = ActionDescription;
}

// --- AtkText: the node's name, one line, read only ----------------------------------------------

gint CharacterCount(AtkText* t) {
  // Counts characters, not bytes: "€" is 1 although it takes three bytes in UTF-8. The offsets in
  // the functions below are in the same unit.
  return static_cast<gint>(g_utf8_strlen(D(t).Name.c_str(), -1));
}
gchar* GetText(AtkText* t, gint start, gint end) {
  const gint n = CharacterCount(t);
  // A negative end means the end of the text. It is settled before start, which it bounds: in
  // "Hello", 2 to -1 gives "llo", and 4 to 2 gives an empty text.
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, end);
  return g_utf8_substring(D(t).Name.c_str(), start, end);
}
gunichar CharacterAt(AtkText* t, gint offset) {
  if (offset < 0 || offset >= CharacterCount(t)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(D(t).Name.c_str(), offset));
}
gint CaretOffset(AtkText*) {
  return 0;
}
// Sets start and end to the range found and returns its text as a new string for the caller to
// free. An offset outside the text is moved to the nearest end.
gchar* StringAt(AtkText* t, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
  const gint n = CharacterCount(t);
  offset = std::clamp(offset, 0, n);
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    *start = offset, *end = std::min(n, offset + 1);
  } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
    // From the word's first character to the next word's.
    auto spaceAt = [&](gint i) { return g_unichar_isspace(CharacterAt(t, i)); };
    // In "Buy now", offset 1 goes back to 0 and forward over the space to 4, giving "Buy "; offset
    // 3, the space itself, gives the same. Offset 4 gives "now".
    gint b = offset, e = offset;
    while (b > 0 && !spaceAt(b - 1)) --b;
    while (e < n && !spaceAt(e)) ++e;
    while (e < n && spaceAt(e)) ++e;
    *start = b, *end = e;
  } else {
    *start = 0, *end = n;  // one line, one sentence, one paragraph
  }
  return GetText(t, *start, *end);
}
// Serves ATK's older boundary call through StringAt. Both word boundaries give the same range, and
// boundaries other than character and word give the whole text.
gchar* TextAtOffset(AtkText* t, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
  AtkTextGranularity g = ATK_TEXT_GRANULARITY_LINE;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) g = ATK_TEXT_GRANULARITY_CHAR;
  if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
    g = ATK_TEXT_GRANULARITY_WORD;
  return StringAt(t, offset, g, start, end);
}
gint NSelections(AtkText*) {
  return 0;
}

void TextInit(AtkTextIface* iface) {
  iface->get_text = GetText;
  iface->get_character_count = CharacterCount;
  iface->get_character_at_offset = CharacterAt;
  iface->get_caret_offset = CaretOffset;
  iface->get_string_at_offset = StringAt;
  iface->get_text_at_offset = TextAtOffset;
  iface->get_n_selections = NSelections;
}

// AtkWindow has signals but no functions to fill in. Implementing it is what gives the frame the
// "activate" and "deactivate" that NotifyActive emits.
void WindowInit(AtkWindowIface*) {}

}  // namespace

extern "C" {
// Widget derives from object; button, text and frame each derive from widget, so they have the
// component too. The macros expect the _init and _class_init functions below under exactly these
// names, and define the ravo_atk_object_parent_class that Finalize uses.
G_DEFINE_TYPE(RavoAtkObject, ravo_atk_object, ATK_TYPE_OBJECT)
G_DEFINE_TYPE_WITH_CODE(RavoAtkWidget, ravo_atk_widget, ravo_atk_object_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ComponentInit))
G_DEFINE_TYPE_WITH_CODE(RavoAtkButton, ravo_atk_button, ravo_atk_widget_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ActionInit))
G_DEFINE_TYPE_WITH_CODE(RavoAtkText, ravo_atk_text, ravo_atk_widget_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, TextInit))
G_DEFINE_TYPE_WITH_CODE(RavoAtkFrame, ravo_atk_frame, ravo_atk_widget_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW, WindowInit))
}

namespace {

// Runs when the last reference goes. It drops the references held on the children, which
// MarkDefunct may have done already by emptying the list, and must end by calling the parent
// class, which frees the rest.
void Finalize(GObject* o) {
  NodeData* d = reinterpret_cast<RavoAtkObject*>(o)->Data;
  if (d) {
    for (AtkObject* child : d->Children) g_object_unref(child);
    delete d;
  }
  G_OBJECT_CLASS(ravo_atk_object_parent_class)->finalize(o);
}

}  // namespace

extern "C" {
static void ravo_atk_object_init(RavoAtkObject* o) {
  o->Data = nullptr;
}
static void ravo_atk_object_class_init(RavoAtkObjectClass* klass) {
  // Set for this class only: GObject starts each derived class as a copy of its parent's, so the
  // widget, button, text and frame inherit all of these and their own class_init functions stay
  // empty.
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  AtkObjectClass* a = ATK_OBJECT_CLASS(klass);
  a->get_name = GetName;
  a->get_description = GetDescription;
  a->get_parent = GetParent;
  a->get_n_children = GetNChildren;
  a->ref_child = RefChild;
  a->get_index_in_parent = GetIndexInParent;
  a->get_role = GetRole;
  a->ref_state_set = RefStateSet;
  a->get_attributes = GetAttributes;
  a->ref_relation_set = RefRelationSet;
}
static void ravo_atk_widget_init(RavoAtkWidget*) {}
static void ravo_atk_widget_class_init(RavoAtkWidgetClass*) {}
static void ravo_atk_button_init(RavoAtkButton*) {}
static void ravo_atk_button_class_init(RavoAtkButtonClass*) {}
static void ravo_atk_text_init(RavoAtkText*) {}
static void ravo_atk_text_class_init(RavoAtkTextClass*) {}
static void ravo_atk_frame_init(RavoAtkFrame*) {}
static void ravo_atk_frame_class_init(RavoAtkFrameClass*) {}
}

namespace toolkit::accessibility::atk {

void SetHost(ActFunction act) {
  gAct = act;
}

Place& CurrentPlace() {
  return ThePlace();
}

// The role picks the type, and with it the interfaces a client finds, for the object's whole life;
// a later change of Role in the data does not change them. The data must come from new, as
// Finalize deletes it. The caller owns the one reference returned.
AtkObject* NewObject(NodeData* data) {
  GType type = ravo_atk_widget_get_type();
  switch (data->Role) {
    case kApplicationRole:
      type = ravo_atk_object_get_type();
      break;
    case kFrameRole:
      type = ravo_atk_frame_get_type();
      break;
    default:
      switch (static_cast<AccessibleRole>(data->Role)) {
        case AccessibleRole::PushButton:
        case AccessibleRole::ToggleButton:
        case AccessibleRole::RadioButton:
          type = ravo_atk_button_get_type();
          break;
        case AccessibleRole::Label:
        case AccessibleRole::Heading:
          type = ravo_atk_text_get_type();
          break;
        default:
          break;
      }
  }
  auto* o = static_cast<RavoAtkObject*>(g_object_new(type, nullptr));
  o->Data = data;
  AtkObject* a = ATK_OBJECT(o);
  a->role = RoleOf(data->Role);
  a->layer = data->Role == kFrameRole ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
  return a;
}

NodeData& DataOf(AtkObject* object) {
  return D(object);
}

void NotifyName(AtkObject* object) {
  g_object_notify(G_OBJECT(object), "accessible-name");
}

void NotifyDescription(AtkObject* object) {
  g_object_notify(G_OBJECT(object), "accessible-description");
}

// Expects a single bit: a mask of two matches no row and emits nothing.
void NotifyState(AtkObject* object, uint32_t bit, bool on) {
  for (const auto& s : kStates)
    if (s.Bit == bit) atk_object_notify_state_change(object, s.Atk, on);
}

// The text is told as replaced whole: the old one removed at 0, then the new one inserted at 0, in
// that order so that a client's copy stays in step. From "Buy" to "Sell" that is a removal of 3
// characters and an insertion of 4. An empty side is left out, as are objects without the text
// interface.
void NotifyText(AtkObject* object, const std::string& removed, const std::string& inserted) {
  if (!ATK_IS_TEXT(object)) return;
  if (!removed.empty())
    g_signal_emit_by_name(object, "text-remove", 0,
                          static_cast<gint>(g_utf8_strlen(removed.c_str(), -1)), removed.c_str());
  if (!inserted.empty())
    g_signal_emit_by_name(object, "text-insert", 0,
                          static_cast<gint>(g_utf8_strlen(inserted.c_str(), -1)), inserted.c_str());
}

// Tells the change twice, as a state and as the window's own signal, since clients may listen for
// either.
void NotifyActive(AtkObject* frame, bool active) {
  atk_object_notify_state_change(frame, ATK_STATE_ACTIVE, active);
  g_signal_emit_by_name(frame, active ? "activate" : "deactivate");
}

// Clients may still hold the object, so it stays usable but empty until their references go. The
// children are released here rather than in Finalize, and the parent is forgotten because it is
// not held and might be freed first. Call it after the parent's list has been updated, so that the
// removal is told while the object is still whole.
void MarkDefunct(AtkObject* object) {
  NodeData& d = D(object);
  if (d.Defunct) return;
  d.Defunct = true;  // the bridge tells it as the object goes
  for (AtkObject* child : d.Children) g_object_unref(child);
  d.Children.clear();
  d.Parent = nullptr;
}

}  // namespace toolkit::accessibility::atk
