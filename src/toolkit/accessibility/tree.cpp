/*
 * Builds a frame's accessible tree from its operation list and turns two such trees into an
 * ordered list of events. Nodes refer to one another by index, which holds only within one tree;
 * across frames they are matched by id. BuildTree therefore derives each id from something that
 * outlasts the frame, and Diff depends on that. Nothing is kept between calls, so the caller holds
 * on to the earlier tree.
 */
#include "toolkit/accessibility/tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace toolkit::accessibility {

namespace {

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Hashing b before the xor makes the order of the arguments count; a plain xor would give (a, b)
// and (b, a) the same id.
uint64_t Combine(uint64_t a, uint64_t b) {
  return Mix(a ^ Mix(b));
}

// Ids from the two sources, kept apart by a tag so that they cannot meet.
uint64_t TrackerId(const ClickState* c) {
  // The id is made from the tracker's address, so a button keeps it only while its ClickState
  // stays where it is in memory.
  return Combine(1, reinterpret_cast<uintptr_t>(c));
}
// The role fills the upper 32 bits and the ordinal the lower: the second label (role 2, ordinal 1)
// packs to 0x200000001. An ordinal of 2^32 or more would spill into the role.
uint64_t PlaceId(uint64_t parent, AccessibleRole role, uint64_t ordinal) {
  return Combine(Combine(3, parent), (static_cast<uint64_t>(role) << 32) | ordinal);
}

bool Says(AccessibleRole r) {
  return r == AccessibleRole::Label || r == AccessibleRole::Heading;
}

// Depth first, in layout order. Nodes of other roles add nothing themselves but are still
// searched, and empty names are skipped before the separator is written, so no stray ", " appears.
void Collect(const Tree& tree, int node, std::string& out) {
  for (int child : tree.Nodes[static_cast<size_t>(node)].Children) {
    const TreeNode& c = tree.Nodes[static_cast<size_t>(child)];
    if (Says(c.Node.Role) && !c.Node.Name.empty()) {
      if (!out.empty()) out += ", ";
      out += c.Node.Name;
    }
    Collect(tree, child, out);
  }
}

// Indices shift when a node is inserted earlier in the list, so children are compared by id. Order
// counts: swapped siblings are a change.
std::vector<uint64_t> ChildIds(const Tree& tree, const std::vector<int>& children) {
  std::vector<uint64_t> ids;
  ids.reserve(children.size());
  for (int c : children) ids.push_back(tree.Nodes[static_cast<size_t>(c)].Id);
  return ids;
}

}  // namespace

Tree BuildTree(const Ops& ops) {
  Tree tree;
  // Indices of the nodes still open, innermost last; the last one is the parent of the next node.
  std::vector<int> open;
  // Per parent (index + 1; 0 for the frame), how many children of each role came so far.
  std::unordered_map<uint64_t, uint64_t> ordinals;
  std::unordered_set<uint64_t> taken;
  for (const Op& op : ops.List) {
    if (std::holds_alternative<OpAccessibleEnd>(op)) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    const auto* a = std::get_if<OpAccessible>(&op);
    if (!a || a->Node >= ops.Nodes.size()) continue;
    TreeNode n;
    n.Node = ops.Nodes[a->Node];
    n.Parent = open.empty() ? -1 : open.back();
    n.X = a->X0, n.Y = a->Y0, n.W = a->X1 - a->X0, n.H = a->Y1 - a->Y0;
    const uint64_t parentId = n.Parent < 0 ? 0 : tree.Nodes[static_cast<size_t>(n.Parent)].Id;
    // Counted per parent and role: label, button, label under one parent get ordinals 0, 0, 1, so
    // an added button does not renumber the labels.
    const uint64_t slot = Combine(parentId, static_cast<uint64_t>(n.Node.Role));
    const uint64_t ordinal = ordinals[slot]++;
    n.Id = n.Node.Click ? TrackerId(n.Node.Click) : PlaceId(parentId, n.Node.Role, ordinal);
    // The same tracker twice in one frame: the later one goes by its place.
    if (n.Id == 0 || !taken.insert(n.Id).second) {
      // Bit 31 keeps this fallback apart from ordinary ordinals: ordinal 2 becomes 0x80000002.
      n.Id = PlaceId(parentId, n.Node.Role, ordinal | (1ull << 31));
      taken.insert(n.Id);
    }
    const int index = static_cast<int>(tree.Nodes.size());
    if (n.Parent < 0)
      tree.Top.push_back(index);
    else
      tree.Nodes[static_cast<size_t>(n.Parent)].Children.push_back(index);
    tree.Nodes.push_back(std::move(n));
    open.push_back(index);
  }
  return tree;
}

// If several nodes carry the bit, the first in layout order wins.
int FocusedNode(const Tree& tree) {
  for (size_t i = 0; i < tree.Nodes.size(); ++i)
    if (tree.Nodes[i].Node.States & accessible_state::kFocused) return static_cast<int>(i);
  return -1;
}

// The node's own name is not included, and an index out of range gives an empty string.
std::string StatusText(const Tree& tree, int node) {
  std::string out;
  if (node >= 0 && static_cast<size_t>(node) < tree.Nodes.size()) Collect(tree, node, out);
  return out;
}

int Find(const Tree& tree, uint64_t id) {
  for (size_t i = 0; i < tree.Nodes.size(); ++i)
    if (tree.Nodes[i].Id == id) return static_cast<int>(i);
  return -1;
}

std::vector<Change> Diff(const Tree& before, const Tree& after) {
  std::vector<Change> changes;
  std::unordered_map<uint64_t, int> old;
  for (size_t i = 0; i < before.Nodes.size(); ++i) old[before.Nodes[i].Id] = static_cast<int>(i);
  auto previous = [&](const TreeNode& n) -> const TreeNode* {
    const auto it = old.find(n.Id);
    return it == old.end() ? nullptr : &before.Nodes[static_cast<size_t>(it->second)];
  };

  if (ChildIds(before, before.Top) != ChildIds(after, after.Top))
    changes.push_back({ChangeKind::Children, 0});
  // A loop of its own, so that all changes of children come before any change of a property. A
  // removed node has no event itself; it shows as a change in the children of a parent that
  // remains.
  for (const TreeNode& n : after.Nodes) {
    const TreeNode* p = previous(n);
    if (p && ChildIds(before, p->Children) != ChildIds(after, n.Children))
      changes.push_back({ChangeKind::Children, n.Id});
  }

  for (const TreeNode& n : after.Nodes) {
    const TreeNode* p = previous(n);
    if (!p) continue;
    if (p->Node.Name != n.Node.Name) {
      changes.push_back({ChangeKind::Name, n.Id, 0, false, n.Node.Name});
      if (Says(n.Node.Role))
        changes.push_back({ChangeKind::Text, n.Id, 0, false, n.Node.Name, p->Node.Name});
    }
    if (p->Node.Description != n.Node.Description)
      changes.push_back({ChangeKind::Description, n.Id, 0, false, n.Node.Description});
    // The focus is told below, the losing node first.
    const uint32_t flipped = (p->Node.States ^ n.Node.States) & ~accessible_state::kFocused;
    // Rises to the highest flipped bit: for 0b1001 it reports 1 and 8 and stops at 16. The test
    // for 0 ends the loop when bit 31 is shifted out.
    for (uint32_t bit = 1; bit != 0 && bit <= flipped; bit <<= 1)
      if (flipped & bit)
        changes.push_back({ChangeKind::State, n.Id, bit, (n.Node.States & bit) != 0});
  }

  const int focusBefore = FocusedNode(before), focusAfter = FocusedNode(after);
  const uint64_t lostId = focusBefore < 0 ? 0 : before.Nodes[static_cast<size_t>(focusBefore)].Id;
  const uint64_t gotId = focusAfter < 0 ? 0 : after.Nodes[static_cast<size_t>(focusAfter)].Id;
  // Compared by id, since the same node may have another index now.
  if (lostId != gotId) {
    if (lostId != 0 && Find(after, lostId) >= 0)
      changes.push_back({ChangeKind::State, lostId, accessible_state::kFocused, false});
    if (gotId != 0) {
      // Sent even for a node that is new in this frame, unlike the property changes above.
      changes.push_back({ChangeKind::State, gotId, accessible_state::kFocused, true});
      changes.push_back({ChangeKind::Focus, gotId});
    }
  }

  for (size_t i = 0; i < after.Nodes.size(); ++i) {
    const TreeNode& n = after.Nodes[i];
    if (n.Node.Role != AccessibleRole::Status) continue;
    const std::string text = StatusText(after, static_cast<int>(i));
    if (text.empty()) continue;
    const TreeNode* p = previous(n);
    // The order of the tests matters: old[n.Id] is reached only when p exists, so the lookup
    // cannot insert an entry for an unknown id.
    const bool news =
        !p || p->Node.Revision != n.Node.Revision || StatusText(before, old[n.Id]) != text;
    if (news) changes.push_back({ChangeKind::Announce, n.Id, 0, false, text});
  }
  return changes;
}

}  // namespace toolkit::accessibility
