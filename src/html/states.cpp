#include "html/states.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"

namespace html {

namespace {

bool Has(Element e, std::string_view attribute) {
  return AttributeValue(e, attribute) != nullptr;
}

// An input element's type, one of the names the type attribute may give in any letter case.
bool TypeIs(Element input, std::string_view type) {
  const char* value = AttributeValue(input, "type");
  return value != nullptr && base::EqualsIgnoringAsciiCase(value, type);
}

// Calls `visit` with every element of the tree in document order (not entering the contents of
// the templates in it, which are trees of their own), and `leave` with each node as the walk
// leaves it for good.
template <class Visit, class Leave>
void WalkElements(const GumboNode* tree, Visit&& visit, Leave&& leave) {
  const auto walk = [&](const GumboNode* scope) {
    for (const GumboNode* at = scope; at != nullptr; at = NextInside(at, scope, leave))
      if (IsElement(at)) visit(at);
  };
  if (tree->type != GUMBO_NODE_TEMPLATE) return walk(tree);
  const GumboVector& contents = tree->v.element.children;
  for (unsigned i = 0; i < contents.length; ++i)
    walk(static_cast<const GumboNode*>(contents.data[i]));
}

// A select element's list of options: its option children and those of its optgroup children,
// each with whether that optgroup is disabled.
template <class Visit>
void ForEachOption(Element select, Visit&& visit) {
  for (const GumboNode* child = FirstChild(select); child != nullptr; child = Sibling(child, +1)) {
    if (!IsElement(child) || !IsHtml(child)) continue;
    if (child->v.element.tag == GUMBO_TAG_OPTION) visit(child, false);
    if (child->v.element.tag != GUMBO_TAG_OPTGROUP) continue;
    const bool disabled = Has(child, "disabled");
    for (const GumboNode* o = FirstChild(child); o != nullptr; o = Sibling(o, +1))
      if (IsElement(o) && IsHtml(o, GUMBO_TAG_OPTION)) visit(o, disabled);
  }
}

// How many rows a select element shows: its size attribute read as a non-negative integer, else
// 1 (4 with `multiple`, which never asks here).
int64_t DisplaySize(Element select) {
  const char* size = AttributeValue(select, "size");
  if (size == nullptr) return 1;
  std::string_view text(size);
  while (!text.empty() && base::IsAsciiWhitespace(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return 1;
  int64_t value = 0;
  for (; !text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix(1))
    value = std::min<int64_t>(int64_t{1} << 40, value * 10 + (text.front() - '0'));
  return negative && value != 0 ? 1 : value;
}

// The option that a select without `multiple` shows as selected once parsed: each option given
// the selected attribute deselects the others, so the last one; with none, in a drop-down list
// (one row), the first option that is not disabled.
Element ShownOption(Element select) {
  Element last = nullptr;
  Element firstEnabled = nullptr;
  ForEachOption(select, [&](Element option, bool groupDisabled) {
    if (Has(option, "selected")) last = option;
    if (firstEnabled == nullptr && !groupDisabled && !Has(option, "disabled"))
      firstEnabled = option;
  });
  if (last != nullptr) return last;
  return DisplaySize(select) == 1 ? firstEnabled : nullptr;
}

// The language that a <meta http-equiv=content-language content=...> sets: the first word of
// its content, unless the content lists several (holds a comma) or is blank.
std::optional<std::string_view> PragmaLanguage(Element meta) {
  const char* equiv = AttributeValue(meta, "http-equiv");
  const char* content = AttributeValue(meta, "content");
  if (equiv == nullptr || content == nullptr ||
      !base::EqualsIgnoringAsciiCase(equiv, "content-language"))
    return std::nullopt;
  std::string_view text(content);
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  while (!text.empty() && base::IsAsciiWhitespace(text.front())) text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && !base::IsAsciiWhitespace(text[end])) ++end;
  if (end == 0) return std::nullopt;
  return text.substr(0, end);
}

struct Radio {
  Element Input;
  std::string_view Name;
  const char* FormId;  // its form attribute, or null
  Element Form;        // its form owner
};

// The form elements whose ids the radio buttons' form attributes name: the first element with
// that id, when it is a form.
void FindNamedForms(const GumboNode* tree, std::vector<Radio>& radios) {
  std::unordered_map<std::string_view, Element> first;
  for (const Radio& r : radios)
    if (r.FormId != nullptr && r.FormId[0] != '\0') first.emplace(r.FormId, nullptr);
  WalkElements(
      tree,
      [&](Element e) {
        const char* id = AttributeValue(e, "id");
        if (id == nullptr) return;
        const auto it = first.find(id);
        if (it != first.end() && it->second == nullptr) it->second = e;
      },
      [](const GumboNode*) {});
  for (Radio& r : radios) {
    if (r.FormId == nullptr) continue;
    const auto it = first.find(r.FormId);
    r.Form = it != first.end() && it->second != nullptr && IsHtml(it->second, GUMBO_TAG_FORM)
                 ? it->second
                 : nullptr;
  }
}

}  // namespace

const GumboNode* TreeOf(const GumboNode* node) {
  for (;;) {
    const GumboNode* parent = node->parent;
    if (parent == nullptr) return node;
    if (parent->type == GUMBO_NODE_TEMPLATE) return parent;
    node = parent;
  }
}

const TreeFacts& FactsOf(TreeContext& context) {
  if (context.Facts) return *context.Facts;
  TreeFacts& facts = context.Facts.emplace();
  const GumboNode* tree = context.Tree;
  // Checked radio buttons with a name, each with its form owner: the form attribute's form, else
  // the nearest form around it. (The parser associates a control with the form that was open
  // when it was made, even outside that form's element, as in a form around table rows; gumbo
  // does not keep that, so such a control counts as outside any form here.)
  std::vector<Radio> radios;
  std::vector<Element> forms;  // the form elements the walk is in, innermost last
  bool named = false;
  WalkElements(
      tree,
      [&](Element e) {
        if (!IsHtml(e)) return;
        switch (e->v.element.tag) {
          case GUMBO_TAG_FORM:
            forms.push_back(e);
            break;
          case GUMBO_TAG_INPUT: {
            const char* name = AttributeValue(e, "name");
            if (name == nullptr || name[0] == '\0' || !TypeIs(e, "radio") || !Has(e, "checked"))
              break;
            const char* formId = AttributeValue(e, "form");
            named = named || formId != nullptr;
            radios.push_back({e, name, formId, forms.empty() ? nullptr : forms.back()});
            break;
          }
          case GUMBO_TAG_SELECT:
            if (!Has(e, "multiple")) facts.ShownOption.emplace(e, ShownOption(e));
            break;
          case GUMBO_TAG_META:
            // Only a meta element of the document sets its language, the last one winning.
            if (tree->type != GUMBO_NODE_DOCUMENT) break;
            if (const auto language = PragmaLanguage(e)) facts.DefaultLanguage = language;
            break;
          default:
            break;
        }
      },
      [&](const GumboNode* node) {
        if (!forms.empty() && forms.back() == node) forms.pop_back();
      });
  if (named) FindNamedForms(tree, radios);
  // A group is the radio buttons of one form owner with one name; as each checked one is
  // inserted it unchecks the others, so the last one in document order stays checked.
  std::stable_sort(radios.begin(), radios.end(), [](const Radio& a, const Radio& b) {
    return a.Form != b.Form ? std::less<Element>()(a.Form, b.Form) : a.Name < b.Name;
  });
  for (size_t i = 0; i + 1 < radios.size(); ++i)
    if (radios[i].Form == radios[i + 1].Form && radios[i].Name == radios[i + 1].Name)
      facts.UncheckedRadios.insert(radios[i].Input);
  return facts;
}

size_t BytesOf(const TreeContext& context) {
  if (!context.Facts) return 0;
  // A node of each hash table (the link, the entry and malloc's header) and about a bucket.
  constexpr size_t kPerEntry = 6 * sizeof(void*);
  return (context.Facts->UncheckedRadios.size() + context.Facts->ShownOption.size()) * kPerEntry;
}

bool IsLink(Element e) {
  return IsHtml(e) && (e->v.element.tag == GUMBO_TAG_A || e->v.element.tag == GUMBO_TAG_AREA) &&
         Has(e, "href");
}

namespace {

// The fieldset's first legend child, or null.
Element FirstLegend(Element fieldset) {
  for (const GumboNode* child = FirstChild(fieldset); child != nullptr; child = Sibling(child, +1))
    if (IsElement(child) && IsHtml(child, GUMBO_TAG_LEGEND)) return child;
  return nullptr;
}

// Inside a fieldset with a disabled attribute, and not inside that fieldset's first legend.
bool InDisabledFieldset(Element e) {
  Element child = e;
  for (Element up = ParentElement(e); up != nullptr; child = up, up = ParentElement(up))
    if (IsHtml(up, GUMBO_TAG_FIELDSET) && Has(up, "disabled") && child != FirstLegend(up))
      return true;
  return false;
}

}  // namespace

FormState FormStateOf(Element e) {
  if (!IsHtml(e)) return FormState::None;
  bool disabled = false;
  switch (e->v.element.tag) {
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_FIELDSET:
      disabled = Has(e, "disabled") || InDisabledFieldset(e);
      break;
    case GUMBO_TAG_OPTGROUP:
      disabled = Has(e, "disabled");
      break;
    case GUMBO_TAG_OPTION: {
      const Element parent = ParentElement(e);
      disabled = Has(e, "disabled") || (parent != nullptr && IsHtml(parent, GUMBO_TAG_OPTGROUP) &&
                                        Has(parent, "disabled"));
      break;
    }
    default:
      return FormState::None;
  }
  return disabled ? FormState::Disabled : FormState::Enabled;
}

bool IsChecked(Element e, TreeContext& context) {
  if (!IsHtml(e)) return false;
  if (e->v.element.tag == GUMBO_TAG_INPUT) {
    if (!Has(e, "checked")) return false;
    if (TypeIs(e, "checkbox")) return true;
    return TypeIs(e, "radio") && !FactsOf(context).UncheckedRadios.contains(e);
  }
  if (e->v.element.tag != GUMBO_TAG_OPTION) return false;
  // The select whose list of options holds it: its parent, or its optgroup's parent.
  Element select = ParentElement(e);
  if (select != nullptr && IsHtml(select, GUMBO_TAG_OPTGROUP)) select = ParentElement(select);
  if (select != nullptr && IsHtml(select, GUMBO_TAG_SELECT)) {
    const TreeFacts& facts = FactsOf(context);
    if (const auto shown = facts.ShownOption.find(select); shown != facts.ShownOption.end())
      return shown->second == e;
  }
  return Has(e, "selected");
}

std::optional<std::string_view> LanguageOf(Element e, TreeContext& context) {
  for (; e != nullptr; e = ParentElement(e)) {
    const char* plain = nullptr;
    const GumboVector& attributes = e->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
      if (std::string_view(a->name) != "lang") continue;
      if (a->attr_namespace == GUMBO_ATTR_NAMESPACE_XML) return a->value;  // wins over lang
      if (a->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE) plain = a->value;
    }
    if (plain != nullptr && IsHtml(e)) return plain;
  }
  return FactsOf(context).DefaultLanguage;
}

}  // namespace html
