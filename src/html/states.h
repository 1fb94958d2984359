// What the HTML standard says a parsed page's elements are, for the pseudo-classes that ask: a
// link, an enabled, disabled or checked form control, an element's language. A page that nobody
// has touched has visited no link and changed no control, so its attributes decide, with the
// rules the parser applies while it builds the tree (a later checked radio button unchecks the
// earlier ones of its group, a drop-down list shows its first option when none is selected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "html/tree.h"

namespace html {

inline bool IsHtml(Element e) {
  return e->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

inline bool IsHtml(Element e, GumboTag tag) {
  return e->v.element.tag == tag && IsHtml(e);
}

// The root of the tree that `node` lies in: the document node, or the template element whose
// contents hold it (a tree of their own).
const GumboNode* TreeOf(const GumboNode* node);

// What some states need to know of a whole tree, worked out in one walk over it.
struct TreeFacts {
  // Radio buttons with a checked attribute that a later one of their group unchecked.
  std::unordered_set<Element> UncheckedRadios;
  // The option that each select element without `multiple` shows as selected, null for none.
  std::unordered_map<Element, Element> ShownOption;
  // The language that <meta http-equiv=content-language> gives the document, if any.
  std::optional<std::string_view> DefaultLanguage;
};

// The tree of the elements that a query (or one match) tests and, once a test has asked, its
// facts.
struct TreeContext {
  const GumboNode* Tree = nullptr;
  std::optional<TreeFacts> Facts;
};

const TreeFacts& FactsOf(TreeContext& context);

// About what the facts hold in memory, for a query's memory limit; 0 before any test asked.
size_t BytesOf(const TreeContext& context);

// An a or area element with an href attribute: a link, and one not visited.
bool IsLink(Element e);

// Of the elements that can be disabled (button, input, select, textarea, fieldset, optgroup,
// option), whether `e` is one that is (its own disabled attribute, a disabled optgroup above an
// option, or a disabled fieldset above it outside that fieldset's first legend) or is not.
enum class FormState : uint8_t { None, Enabled, Disabled };
FormState FormStateOf(Element e);

// A checkbox or radio button that is checked, or an option that is selected.
bool IsChecked(Element e, TreeContext& context);

// The element's language: xml:lang (in the XML namespace, as SVG and MathML elements have it)
// or, on an HTML element, lang, of the element or its nearest ancestor that has one; else the
// document's default language. None when nothing gives one; empty when the page says it is
// unknown (lang="").
std::optional<std::string_view> LanguageOf(Element e, TreeContext& context);

}  // namespace html
