#include "toolkit/accessible.h"

#include <utility>

#include "toolkit/click.h"

namespace toolkit {

bool Describing(const LayoutContext& ctx) {
  return ctx.O && ctx.O->Describe;
}

size_t BeginNode(LayoutContext& ctx, AccessibleNode node) {
  const size_t mark = Mark(*ctx.O);
  if (!Describing(ctx)) return mark;
  const auto index = static_cast<uint32_t>(ctx.O->Nodes.size());
  ctx.O->Nodes.push_back(std::move(node));
  Add(*ctx.O, OpAccessible{index, 0, 0, 0, 0});
  return mark;
}

void EndNode(LayoutContext& ctx, size_t mark, int w, int h) {
  if (!Describing(ctx) || mark >= ctx.O->List.size()) return;
  auto* open = std::get_if<OpAccessible>(&ctx.O->List[mark]);
  if (!open) return;
  // The content was laid out at the origin and moved, if at all, by the elements inside: the
  // node's own rectangle is where the node was opened, which nothing has moved yet.
  open->X1 = open->X0 + w, open->Y1 = open->Y0 + h;
  Add(*ctx.O, OpAccessibleEnd{});
}

LayoutSize Describe(LayoutContext& ctx, AccessibleNode node, const Widget& child) {
  if (!Describing(ctx)) return child ? child(ctx) : LayoutSize{};
  const size_t mark = BeginNode(ctx, std::move(node));
  const LayoutSize size = child ? child(ctx) : LayoutSize{};
  EndNode(ctx, mark, size.Width, size.Height);
  return size;
}

uint32_t ButtonStates(const ClickState* click) {
  if (!click) return 0;
  uint32_t states = accessible_state::kFocusable;
  if (click->Focused) states |= accessible_state::kFocused;
  return states;
}

}  // namespace toolkit
