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
  Type,         // Name: lower-cased tag name, empty for "*"; CasedName as written
  NoNamespace,  // "|E": elements without a namespace, of which an HTML tree has none
  Id,
  Class,
  Attribute,  // Name: lower-cased attribute name, CasedName as written; Op, Value, AnyNamespace
  Root,
  Empty,
  Lang,      // Value: the language range
  NthChild,  // A and B of an+b; :first-child is 0n+1, :last-child NthLastChild 0n+1 ...
  NthLastChild,
  NthOfType,
  NthLastOfType,
  OnlyChild,
  OnlyOfType,
  Link,      // a and area elements with an href: a parsed page has visited none of them
  Enabled,   // form controls, options and fieldsets that are not disabled
  Disabled,  // ... that are: by their own disabled attribute or a disabled fieldset's
  Checked,   // checked checkboxes and radio buttons, selected options
  Never,     // pseudo-elements, :visited and the user-action states, which nothing has here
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

// Names are compared as the HTML standard has it: with an HTML element (and an attribute without
// a namespace on one) in lower case, with anything else (SVG's clipPath and viewBox) as written.
struct SimpleSelector {
  Test Kind = Test::Type;
  bool Negated = false;  // inside :not()
  AttributeOp Op = AttributeOp::Exists;
  std::string Name;
  std::string CasedName;
  GumboTag Tag = GUMBO_TAG_UNKNOWN;  // Type: gumbo's tag for Name, or unknown to gumbo
  bool AnyNamespace = false;         // Attribute: "[*|a]" also finds a in a namespace
  bool FoldsValue = false;  // Attribute: HTML compares its values without regard to ASCII case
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
// where and why. Comments ("/* ... */") may stand between any two tokens of the grammar.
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
