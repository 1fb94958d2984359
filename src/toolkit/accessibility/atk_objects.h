// The module's ATK objects (accessibility module, module.h): the application, its frame and one
// object per node of the frame's tree, each a plain GObject of ours whose data the frame's tree
// sets. GLib thread only.
#pragma once

#include <atk/atk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit::accessibility::atk {

// What one object says; the object owns it.
struct NodeData {
  uint64_t Id = 0;
  int Role = 0;  // an AccessibleRole; -1 the application, -2 the frame
  uint32_t States = 0;
  int Level = 0;
  std::string Name, Description;
  int X = 0, Y = 0, W = 0, H = 0;    // px of the drawing area
  AtkObject* Parent = nullptr;       // not held
  std::vector<AtkObject*> Children;  // held
  bool Defunct = false;
};

inline constexpr int kApplicationRole = -1;
inline constexpr int kFrameRole = -2;

// Where the drawing area is (module.h's RavoA11yPlace), and whether the window is active.
struct Place {
  int X = 0, Y = 0;
  double PxPerUnit = 1;
  bool Known = false;
  bool Active = false;
};

// What the objects ask of the program: a click (0) or the focus (1) for the node `id`.
using ActFunction = void (*)(uint64_t id, int action);

void SetHost(ActFunction act);
// The window's place, read by every object's extents.
Place& CurrentPlace();

// A new object for a node of this role, holding `data` (it takes it).
AtkObject* NewObject(NodeData* data);
NodeData& DataOf(AtkObject* object);

// Events, for the module to emit after it has changed an object's data.
void NotifyName(AtkObject* object);
void NotifyDescription(AtkObject* object);
void NotifyState(AtkObject* object, uint32_t toolkitBit, bool on);
void NotifyText(AtkObject* object, const std::string& removed, const std::string& inserted);
void NotifyActive(AtkObject* frame, bool active);
// Makes the object defunct: it answers nothing more and is left by its parent.
void MarkDefunct(AtkObject* object);

}  // namespace toolkit::accessibility::atk
