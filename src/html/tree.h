// Reading gumbo's tree: element names and attributes, walks in document order, texts and the
// cells of table rows. gumbo keeps a template's contents among the template's children; here
// they are left out of every walk, text and query from outside them, as in the standard's tree.
// Every walk is a loop over parent links, never a recursion, so the depth of a page costs no stack.
#pragma once

#include <gumbo.h>

#include <cstddef>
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

// The node's children as gumbo holds them; empty for text-like nodes. For a template element
// these are its contents (see NextInside).
const GumboVector& ChildrenOf(const GumboNode* node);

// The node after `node` in document order that lies inside `scope` (null when there is none).
// Starting from `scope` itself walks its whole subtree. A template's contents are a document
// fragment of their own, as the HTML standard builds them, not part of the tree: the walk
// passes a template element (which it visits) without entering it.
const GumboNode* NextInside(const GumboNode* node, const GumboNode* scope);

// The element's tag name as the parser gives it (lower case for HTML elements). A name that
// gumbo does not know is read from the start tag as written, so its case may differ: compare
// without regard to ASCII case.
std::string_view ElementName(Element element);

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
