// The accessible tree of a frame, read from its operation list, and what changed between two
// frames: the events a screen reader hears. Pure, so that the tree and its events are tested
// without a bus; the bridge (bridge.h) hands both to the accessibility module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/accessibility/change.h"
#include "toolkit/accessible_node.h"
#include "toolkit/ops.h"

namespace toolkit::accessibility {

struct TreeNode {
  AccessibleNode Node;
  uint64_t Id = 0;                 // the same element has the same id in every frame; never 0
  int Parent = -1;                 // index of the parent node; -1 for a child of the frame
  int X = 0, Y = 0, W = 0, H = 0;  // in px of the drawing area
  std::vector<int> Children;       // indices, in the order they were laid out
  friend bool operator==(const TreeNode&, const TreeNode&) = default;
};

struct Tree {
  std::vector<TreeNode> Nodes;  // in the order they were laid out: parents before children
  std::vector<int> Top;         // the frame's children
  friend bool operator==(const Tree&, const Tree&) = default;
};

// The nodes that the elements recorded in `ops`. A node's id is its button's tracker, else its
// parent's id with its role and its place among the siblings of that role (the rate panel's first
// label stays the same node when its text changes from the rates to a failure).
Tree BuildTree(const Ops& ops);

// The node that has the keyboard focus, or -1.
int FocusedNode(const Tree& tree);
// What a status region says: the names of the labels and headings inside it, in order, joined
// by ", " ("Buy: 4.263 PLN, Sell: 4.313 PLN").
std::string StatusText(const Tree& tree, int node);
// The index of the node with this id, or -1.
int Find(const Tree& tree, uint64_t id);

// The events that take a screen reader from `before` to `after`: first the children that came
// and went, then each node's name, description, states and text, then the focus, and last the
// announcements of status regions whose text or revision changed (a status region that appears
// with text announces it too). Nothing for a node that is new: it is told whole.
std::vector<Change> Diff(const Tree& before, const Tree& after);

}  // namespace toolkit::accessibility
