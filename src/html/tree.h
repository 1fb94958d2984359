// Reading gumbo's tree: element names and attributes, walks in document order, texts and the
// cells of table rows. gumbo keeps a template's contents among the template's children; here
// they are left out of every walk, text and query from outside them, as in the standard's tree.
// Every walk of the HTML layer takes its steps from FirstChild, Sibling, ParentElement and
// NextInside below, so these rules are kept in one place. A walk is a loop over parent links,
// never a recursion, so the depth of a page costs no stack.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace html {

using Element = const GumboNode*;

inline bool IsElement(const GumboNode* node) {
  return node != nullptr && (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE);
}

// Text, white space and CDATA: the nodes whose character data make up a text.
inline bool IsText(const GumboNode* node) {
  return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
         node->type == GUMBO_NODE_CDATA;
}

// The node's children as gumbo holds them; empty for text-like nodes. For a template element
// these are its contents.
inline const GumboVector& ChildrenOf(const GumboNode* node) {
  static constexpr GumboVector kNoChildren{nullptr, 0, 0};
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
      return node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return node->v.element.children;
    default:
      return kNoChildren;
  }
}

// A template's contents are a document fragment of their own, as the HTML standard builds them,
// not part of the tree: walks skip them. Only the parse's own last pass over every string of
// the tree (document.cpp) enters them.
enum class Contents : uint8_t { Skip, Enter };

// The node's first child, or null. A template element has none unless the walk enters contents.
inline const GumboNode* FirstChild(const GumboNode* node, Contents contents = Contents::Skip) {
  if (contents == Contents::Skip && node->type == GUMBO_NODE_TEMPLATE) return nullptr;
  const GumboVector& children = ChildrenOf(node);
  return children.length > 0 ? static_cast<const GumboNode*>(children.data[0]) : nullptr;
}

// The node `step` places from `node` among its parent's children: +1 the next, -1 the one
// before; null past either end. The top nodes of a template's contents are siblings of each
// other.
inline const GumboNode* Sibling(const GumboNode* node, int step) {
  if (node->parent == nullptr) return nullptr;
  const GumboVector& siblings = ChildrenOf(node->parent);
  // Stepping back from index 0 wraps to a huge index, which is past the end too.
  const size_t at = node->index_within_parent + step;
  return at < siblings.length ? static_cast<const GumboNode*>(siblings.data[at]) : nullptr;
}

// The parent of an element, when that is an element. The top elements of a template's contents
// have none: their parent is the contents' document fragment, for which gumbo keeps the template.
inline const GumboNode* ParentElement(const GumboNode* element) {
  const GumboNode* parent = element->parent;
  return parent != nullptr && parent->type == GUMBO_NODE_ELEMENT ? parent : nullptr;
}

// The node after `node` in document order that lies inside `scope` (null when there is none).
// Starting from `scope` itself walks its whole subtree; a template element is visited, but its
// contents are not entered unless `contents` says so. `left` is called with every node that
// the step leaves for good, innermost first: `node` itself when the step does not enter its
// first child, then each ancestor whose last child it leaves, up to `scope` (included, at the
// end of the walk).
template <class Left>
const GumboNode* NextInside(const GumboNode* node, const GumboNode* scope, Left&& left,
                            Contents contents = Contents::Skip) {
  if (const GumboNode* child = FirstChild(node, contents)) return child;
  for (;;) {
    left(node);
    if (node == scope) return nullptr;
    if (const GumboNode* next = Sibling(node, +1)) return next;
    node = node->parent;
    if (node == nullptr) return nullptr;
  }
}

inline const GumboNode* NextInside(const GumboNode* node, const GumboNode* scope,
                                   Contents contents = Contents::Skip) {
  return NextInside(
      node, scope, [](const GumboNode*) {}, contents);
}

// The element's tag name as the parser gives it (lower case for HTML elements, SVG's mixed-case
// names as SVG spells them). A name that gumbo does not know is read from the start tag as
// written, so its case may differ: compare without regard to ASCII case.
std::string_view ElementName(Element element);

// SVG's own spelling of an element name in any case ("clippath" gives "clipPath"), or null for a
// name that SVG does not spell in mixed case.
const char* SvgName(std::string_view name);

// The tag name in the text of a start tag ("<name ...>"): from after "<" to the first tab, line
// feed, form feed, carriage return, space, "/" or ">", where the standard's tokenizer ends it.
std::string_view NameInStartTag(std::string_view tag);

// The value of the attribute named `name` (compared without regard to ASCII case), or null.
const char* AttributeValue(Element element, std::string_view name);

// The character data of all text nodes under `node`, in document order. Comments add nothing.
std::string TextOf(const GumboNode* node);

// The texts of the elements one after another, or nothing when they would take more than `limit`
// bytes. An element inside another one of the list counts twice, so nested elements can give
// far more text than the page holds; still each node is visited once, however deep the nesting
// (for a list in document order, as Query gives it).
std::optional<std::string> Text(std::span<const Element> elements, size_t limit);

// The `td` elements inside `row` at any depth, in document order, a nested table's cells too;
// only the first `limit` of them, for callers that read no further.
std::vector<Element> Cells(Element row, size_t limit = static_cast<size_t>(-1));

}  // namespace html
