// Between the program and its accessibility module (ravo-accessibility): the module holds the
// ATK objects and the AT-SPI bridge (atk-bridge) with the GLib main loop they need, and is loaded
// only when the accessibility bus says that accessibility is enabled (bridge.h). Only plain C
// records pass, so that neither side needs the other's C++ runtime; the module copies whatever it
// keeps.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// What the module asks of the program, from its own thread.
struct RavoA11yHost {
  void* Context;
  // Do what a click on the button does (Action 0), or give it the keyboard focus (Action 1).
  void (*Act)(void* context, uint64_t id, int action);
};

// One node, in the toolkit's terms (accessible_node.h): Role is an AccessibleRole, States its
// state bits. Parent is an index into the same array, or -1 for a child of the frame; parents
// come before their children.
struct RavoA11yNode {
  uint64_t Id;
  int Parent;
  int Role;
  uint32_t States;
  int Level;
  const char* Name;
  const char* Description;
  int X, Y, W, H;  // px of the drawing area
};

// One event (tree.h's Change): Kind is a ChangeKind.
struct RavoA11yChange {
  int Kind;
  uint64_t Id;
  uint32_t State;
  int On;
  const char* Text;
  const char* Old;
};

struct RavoA11yFrame {
  const RavoA11yNode* Nodes;
  size_t NodeCount;
  const RavoA11yChange* Changes;
  size_t ChangeCount;
  int Width, Height;  // the drawing area, in px
};

// Where the drawing area is: its top left corner on the screen, in the screen's coordinates
// (X11: px; Wayland: none known, so 0, 0 and window coordinates), and the px per screen unit.
struct RavoA11yPlace {
  int X, Y;
  double PxPerUnit;
  int Known;   // the position is known (X11)
  int Active;  // the window has the keyboard focus
};

// Starts the module's thread, its GLib main loop and the bridge; the application's accessible is
// named `name`, and so is its one frame. 0 on success.
using RavoA11yStartFn = int (*)(const char* name, const char* toolkitVersion, RavoA11yHost host);
// A frame's tree and the events since the frame before. Any thread.
using RavoA11yPublishFn = void (*)(const RavoA11yFrame* frame);
// The window's place and focus. Any thread.
using RavoA11yMoveFn = void (*)(const RavoA11yPlace* place);
}

namespace toolkit::accessibility {

inline constexpr char kStartEntry[] = "RavoA11yStart";
inline constexpr char kPublishEntry[] = "RavoA11yPublish";
inline constexpr char kMoveEntry[] = "RavoA11yMove";

}  // namespace toolkit::accessibility
