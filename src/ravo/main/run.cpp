#include "ravo/main/run.h"

#include <variant>

#include "ravo/main/frame.h"
#include "ravo/utilities/app_state.h"

namespace ravo::main {

std::optional<Failure> run(toolkit::Window& window) {
  toolkit::Ops ops;
  utilities::AppState state;

  FrameHooks hooks;
  hooks.RequestFrame = [&window] { toolkit::Invalidate(window); };

  for (;;) {
    toolkit::WindowEvent event = toolkit::NextEvent(window);
    if (auto* destroy = std::get_if<toolkit::DestroyEvent>(&event)) {
      if (destroy->Error) return NewFailure(*destroy->Error);
      return std::nullopt;
    }
    auto& frame = std::get<toolkit::FrameEvent>(event);
    toolkit::LayoutContext ctx = toolkit::NewContext(window, ops, frame);
    FrameSteps(state, ctx, hooks);
    toolkit::Submit(window, ops);
  }
}

}  // namespace ravo::main
