// CSS selectors (Selectors Level 3) over gumbo's tree: compile once, query many times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "html/document.h"
#include "html/tree.h"

namespace html {

enum class Combinator : uint8_t {
  Descendant,  // "A B"
  Child,       // "A > B"
  Adjacent,    // "A + B"
  Sibling,     // "A ~ B"
};

enum class Test : uint8_t {
  Type,         // Name: lower-cased tag name, empty for "*"
  NoNamespace,  // "|E": elements without a namespace, of which an HTML tree has none
  Id,
  Class,
  Attribute,  // Name: lower-cased attribute name; Op and Value
  Root,
  Empty,
  Lang,      // Value: the language range
  NthChild,  // A and B of an+b; :first-child is 0n+1, :last-child NthLastChild 0n+1 ...
  NthLastChild,
  NthOfType,
  NthLastOfType,
  OnlyChild,
  OnlyOfType,
  Never,  // pseudo-elements and the user-action and interface states, which nothing has here
};

enum class AttributeOp : uint8_t {
  Exists,     // [a]
  Equals,     // [a=v]
  Includes,   // [a~=v]  one of the white-space separated words
  DashMatch,  // [a|=v]  v, or v followed by "-"
  Prefix,     // [a^=v]
  Suffix,     // [a$=v]
  Substring,  // [a*=v]
};

struct SimpleSelector {
  Test Kind = Test::Type;
  bool Negated = false;  // inside :not()
  AttributeOp Op = AttributeOp::Exists;
  std::string Name;
  GumboTag Tag = GUMBO_TAG_UNKNOWN;  // Type: gumbo's tag for Name, or unknown to gumbo
  std::string Value;
  int64_t A = 0;
  int64_t B = 0;
};

// One compound ("td.rate[title]:first-child") and the combinator that joins it to the compound
// before it (unused for the first).
struct Compound {
  Combinator Before = Combinator::Descendant;
  std::vector<SimpleSelector> Tests;
};

struct ComplexSelector {
  std::vector<Compound> Parts;  // left to right
};

// A group: "a, b" matches what either matches.
struct Selector {
  std::vector<ComplexSelector> Group;
};

// Compiles a selector text. A text that is not a valid selector is a failure whose text says
// where and why.
base::Result<Selector> CompileSelector(std::string_view text);

// Whether `element` matches; ancestors and siblings anywhere in the tree count for combinators.
// A template element has no children, and an element of a template's contents has its own tree
// (tree.h): no element above the contents' top counts as its ancestor. Each call starts afresh,
// where a query keeps what it learned from one element for the next: the plain answer that the
// query's is checked against, and one that only the engine itself can give.
bool Matches(Element element, const Selector& selector);

// Every element below `start` (a document node or an element; `start` itself excluded) that
// matches, each once, in document order; nothing inside a template's contents unless `start`
// lies there itself. A null start yields nothing.
std::vector<Element> Query(const GumboNode* start, const Selector& selector);
inline std::vector<Element> Query(const Document& document, const Selector& selector) {
  return Query(Root(document), selector);
}

// The same, or nothing when the list and what the query keeps while it runs would take more than
// `limit` bytes. To stay linear in the size of the tree a query remembers how each search along
// ancestors or siblings ended, for every element it passed: on a tree of a million nested tables
// that is tens of megabytes.
std::optional<std::vector<Element>> Query(const GumboNode* start, const Selector& selector,
                                          size_t limit);

}  // namespace html
