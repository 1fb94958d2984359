// What a screen reader is told of a frame: accessible nodes that the elements record in the
// operation list while they lay out, so that the tree is described by the same layout that draws
// the frame. A node's rectangle is an operation of the list (OpAccessible), moved with everything
// else the element painted; its role, name and states are a record beside the list (Ops::Nodes).
// Nodes nest as the elements do: the operations between a node's OpAccessible and its
// OpAccessibleEnd are its content, and the nodes among them its children.
//
// Nothing is recorded unless the list asks for it (Ops::Describe): the window sets that only while
// an assistive technology listens (accessibility/bridge.h), so a frame with nobody listening costs
// what it did before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/accessible_node.h"
#include "toolkit/widget.h"

namespace toolkit {

// Whether the frame's elements record nodes.
bool Describing(const LayoutContext& ctx);

// Opens a node at the current origin; its content follows. Returns the mark to close it with.
size_t BeginNode(LayoutContext& ctx, AccessibleNode node);
// Closes the node opened at `mark`, giving it the rectangle [0, w) × [0, h) at the origin.
void EndNode(LayoutContext& ctx, size_t mark, int w, int h);

// The child laid out inside a node of its own size. Without Describing, just the child.
LayoutSize Describe(LayoutContext& ctx, AccessibleNode node, const Widget& child);

// The state bits of a button from its tracker: focusable, and focused while it has the focus.
uint32_t ButtonStates(const ClickState* click);

}  // namespace toolkit
