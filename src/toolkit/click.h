// Click trackers and the routing of pointer and key input to them.
//
// A button registers its rectangle each frame (RegisterInput); the window's input events are
// routed at the start of the next frame against the rectangles of the frame before, which is
// what the user saw when they clicked. Only the frame-loop thread touches these records.
//
// Keyboard focus: a mouse press gives it to the pressed button (a press on no button drops
// it); Tab and Shift+Tab move it through the buttons of the focus order that are on the screen,
// forwards and backwards, wrapping around, and mark it to be shown with a ring (which a mouse
// press takes away again, so that a screen reached by the mouse alone shows none); Return or Space
// released clicks the focused button while it is on the screen. A focused button that is not drawn
// for a while keeps the focus and its place in the order.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "toolkit/layout.h"
#include "toolkit/ops.h"

namespace toolkit {

// One press of the pointer on a button, kept for the press animation.
struct Press {
  PointF Pos;  // relative to the button's top left corner
  base::Clock::time_point Start;
  std::optional<base::Clock::time_point> End;  // set at release
  bool Clicked = false;                        // the release completed a click
};

struct ClickState {
  int PendingClicks = 0;  // clicks not yet polled
  bool Hovered = false;   // the pointer is over the button
  bool Focused = false;   // the button has the keyboard focus
  // The focus came by Tab or Shift+Tab: the button shows a focus ring until the next press.
  bool FocusRing = false;
  bool Pressed = false;  // the pointer went down on it and is still down
  std::vector<Press> Presses;
};

// Reports at most one click and consumes it.
bool PollClick(ClickState& c);
// Drops the clicks that nobody polled, so one frame acts on at most one click per button.
void ConsumeClicks(ClickState& c);
// Makes [0, w) × [0, h), at the current origin, the button's input area for the next frame.
void RegisterInput(LayoutContext& ctx, ClickState& c, int w, int h);

enum class Key { Return, Space, Tab, Escape, Other };

struct InputEvent {
  enum class Kind { PointerMove, PointerPress, PointerRelease, PointerLeave, KeyPress, KeyRelease };
  Kind K = Kind::PointerMove;
  PointF Pos;  // pointer events
  Key KeyCode = Key::Other;
  base::Clock::time_point Time;
  bool Shift = false;  // key events: a Shift key was held
};

struct InputState {
  std::vector<OpInputArea> Areas;  // what the last submitted frame registered, in paint order
  ClickState* Focus = nullptr;
  std::vector<ClickState*> FocusOrder;  // Tab's order, set by the program
  ClickState* PressTarget = nullptr;    // the button the pointer went down on
  OpInputArea PressArea{};
  std::optional<PointF> Pointer;
  bool WantFrame = false;  // an element animates and needs another frame
  // Trackers that received clicks for the current frame: whatever of them the frame did not
  // poll or consume is dropped before the next frame's input is routed.
  std::vector<ClickState*> Clicked;
};

void Route(InputState& in, const InputEvent& e);
// Gives the keyboard focus to `target` (null: to none) without a ring, as a press would.
void FocusButton(InputState& in, ClickState* target);
// Starts a frame's input: drops the clicks that the previous frame left unused (a click belongs
// to the frame it arrives in; a button that the frame did not lay out never consumed its
// clicks), then routes the events that arrived since.
void RouteFrameInput(InputState& in, const std::vector<InputEvent>& events);
// Takes the input areas of a finished frame, for routing the events that come after it.
void CollectAreas(InputState& in, const Ops& ops);

}  // namespace toolkit
