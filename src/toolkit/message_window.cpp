/*
 * Shows an error text with an OK button in a window and ends the process when that window is
 * finished with. One layout function serves twice: first against a throwaway operation list, to
 * learn the height needed, then for the frames drawn. Events are handled on a detached thread
 * while the calling thread stays in the main loop.
 */
#include "toolkit/message_window.h"

#include <cstdlib>
#include <thread>
#include <variant>

#include "toolkit/button.h"
#include "toolkit/click.h"
#include "toolkit/containers.h"
#include "toolkit/label.h"
#include "toolkit/window.h"

namespace toolkit {

LayoutSize LayoutMessage(LayoutContext& ctx, const UiTheme& theme, const std::string& text,
                         ClickState& ok) {
  // Added before the content so that it lies beneath it, and sized by the constraints, not by the
  // content.
  Add(*ctx.O, OpFillRect{0, 0, ctx.C.MaxW, ctx.C.MaxH, theme.Palette.Bg});
  const LabelStyle label = Body(theme, text);
  const ButtonStyle button = TextButton(theme, ok, "OK");
  return Pad(ctx, UniformInset(20), [&](LayoutContext& inner) {
    inner.C.MinW = inner.C.MaxW;
    return Stack(inner, {Axis::Vertical, Spacing::End, CrossAlign::Start},
                 {
                     [&](LayoutContext& c) { return LayoutLabel(c, label); },
                     [](LayoutContext& c) { return Gap(c, 0, 20); },
                     [&](LayoutContext& c) {
                       c.C.MinW = c.C.MaxW;
                       return Centre(c, [&](LayoutContext& b) { return LayoutButton(b, button); });
                     },
                 });
  });
}

namespace {

// Only the release counts, so a held key closes nothing until it is let go.
bool ClosingKey(const InputEvent& e) {
  return e.K == InputEvent::Kind::KeyRelease &&
         (e.KeyCode == Key::Return || e.KeyCode == Key::Escape);
}

[[noreturn]] void MessageLoop(Window& w, const UiTheme& theme, const std::string& text,
                              ClickState& ok) {
  Ops ops;
  for (;;) {
    WindowEvent event = NextEvent(w);
    // _Exit runs no destructors or exit handlers, so nothing is torn down under the other thread's
    // main loop.
    if (const auto* destroy = std::get_if<DestroyEvent>(&event)) std::_Exit(destroy->Error ? 1 : 0);
    // An event of a third kind would make std::get throw.
    const auto& frame = std::get<FrameEvent>(event);
    for (const InputEvent& e : frame.Input)
      if (ClosingKey(e)) std::_Exit(0);
    LayoutContext ctx = NewContext(w, ops, frame);
    if (PollClick(ok)) std::_Exit(0);
    LayoutMessage(ctx, theme, text, ok);
    Submit(w, ops);
  }
}

}  // namespace

void RunMessageWindow(const std::string& title, const std::string& text, const UiTheme& theme) {
  const base::Result<Window*> created = NewWindow();
  if (!created.Ok()) std::_Exit(1);
  Window& w = *created.Value;
  // As tall as the content at 1 px per dp, with some room for rounding at other scales: the
  // layout fills whatever the window gets.
  static ClickState ok;
  Ops measure;
  LayoutContext probe{{0, 0, Dp({}, kMessageWidthDp), 1 << 20}, {}, {}, &measure, nullptr};
  const LayoutSize need = LayoutMessage(probe, theme, text, ok);
  SetOptions(w, {title, kMessageWidthDp, static_cast<float>(need.Height) + 8});
  SetFocusOrder(w, {&ok});
  // The thread borrows the caller's `theme` and `text`, which stay alive because this function
  // never returns.
  std::thread([&w, &theme, &text] { MessageLoop(w, theme, text, ok); }).detach();
  MainLoop(w);
}

}  // namespace toolkit
