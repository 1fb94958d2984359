
#include "toolkit/click.h"
#include "base/clock.h"

namespace toolkit {

bool PollClick(ClickState& c) {
  if (c.PendingClicks <= 0) return false;
  --c.PendingClicks;
  return true;
}

void ConsumeClicks(ClickState& c) {
  c.PendingClicks = 0;
}

void RegisterInput(LayoutContext& ctx, ClickState& c, int w, int h) {
  Add(*ctx.O, OpInputArea{&c, 0, 0, w, h});
}

namespace {

bool Inside(const OpInputArea& a, PointF p) {
  return p.X >= a.X0 && p.X < a.X1 && p.Y >= a.Y0 && p.Y < a.Y1;
}

// The topmost area under the point: the one registered last.
const OpInputArea* Hit(const InputState& in, PointF p) {
  for (auto it = in.Areas.rbegin(); it != in.Areas.rend(); ++it)
    if (Inside(*it, p)) return &*it;
  return nullptr;
}

void SetFocus(InputState& in, ClickState* target) {
  if (in.Focus) in.Focus->Focused = in.Focus->FocusRing = false;
  in.Focus = target;
  if (target) target->Focused = true;
}

bool OnScreen(const InputState& in, const ClickState* c) {
  for (const OpInputArea& a : in.Areas)
    if (a.Target == c) return true;
  return false;
}

// The next button of the focus order that is on the screen, `step` (1 or -1) at a time from the
// focused one, wrapping around; from no focus, forwards starts at the first, backwards at the
// last.
void MoveFocus(InputState& in, int step) {
  const int n = static_cast<int>(in.FocusOrder.size());
  int at = step > 0 ? -1 : n;
  for (int i = 0; i < n; ++i)
    if (in.FocusOrder[i] == in.Focus) at = i;
  for (int k = 1; k <= n; ++k) {
    ClickState* next = in.FocusOrder[((at + step * k) % n + n) % n];
    if (OnScreen(in, next)) {
      SetFocus(in, next);
      return;
    }
  }
}

void UpdateHover(InputState& in) {
  const OpInputArea* top = in.Pointer ? Hit(in, *in.Pointer) : nullptr;
  for (const OpInputArea& a : in.Areas) a.Target->Hovered = top && a.Target == top->Target;
}

}  // namespace

void Route(InputState& in, const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.K) {
    case K::PointerMove:
      in.Pointer = e.Pos;
      UpdateHover(in);
      break;
    case K::PointerLeave:
      in.Pointer.reset();
      UpdateHover(in);
      break;
    case K::PointerPress: {
      in.Pointer = e.Pos;
      UpdateHover(in);
      const OpInputArea* a = Hit(in, e.Pos);
      SetFocus(in, a ? a->Target : nullptr);
      if (!a) break;
      in.PressTarget = a->Target;
      in.PressArea = *a;
      a->Target->Pressed = true;
      a->Target->Presses.push_back(Press{{e.Pos.X - a->X0, e.Pos.Y - a->Y0}, e.Time, {}, false});
      break;
    }
    case K::PointerRelease: {
      in.Pointer = e.Pos;
      UpdateHover(in);
      ClickState* t = in.PressTarget;
      in.PressTarget = nullptr;
      if (!t) break;
      t->Pressed = false;
      const bool click = Inside(in.PressArea, e.Pos);
      if (click) {
        ++t->PendingClicks;
        in.Clicked.push_back(t);
      }
      if (!t->Presses.empty() && !t->Presses.back().End) {
        t->Presses.back().End = e.Time;
        t->Presses.back().Clicked = click;
      }
      break;
    }
    case K::KeyPress:
      if (e.KeyCode != Key::Tab) break;
      MoveFocus(in, e.Shift ? -1 : 1);
      if (in.Focus) in.Focus->FocusRing = true;
      break;
    case K::KeyRelease:
      // A focused button that is not drawn now (an office button while the loading bars stand
      // in for it) cannot be clicked.
      if (in.Focus && OnScreen(in, in.Focus) &&
          (e.KeyCode == Key::Return || e.KeyCode == Key::Space)) {
        ++in.Focus->PendingClicks;
        in.Clicked.push_back(in.Focus);
      }
      break;
  }
}

void FocusButton(InputState& in, ClickState* target) {
  SetFocus(in, target);
}

void RouteFrameInput(InputState& in, const std::vector<InputEvent>& events) {
  for (ClickState* c : in.Clicked) ConsumeClicks(*c);
  in.Clicked.clear();
  for (const InputEvent& e : events) Route(in, e);
}

void CollectAreas(InputState& in, const Ops& ops) {
  in.Areas.clear();
  for (const Op& op : ops.List)
    if (const auto* a = std::get_if<OpInputArea>(&op)) in.Areas.push_back(*a);
  // A button that disappeared (say, an office button while the loading bars show) keeps no
  // hover; the press it had is released without a click.
  UpdateHover(in);
  if (in.PressTarget) {
    bool still = false;
    for (const OpInputArea& a : in.Areas) still = still || a.Target == in.PressTarget;
    if (!still) {
      in.PressTarget->Pressed = false;
      if (!in.PressTarget->Presses.empty() && !in.PressTarget->Presses.back().End)
        in.PressTarget->Presses.back().End = base::Clock::now();
      in.PressTarget = nullptr;
    }
  }
}

}  // namespace toolkit
