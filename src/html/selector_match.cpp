// Matching compiled selectors against gumbo's tree. Compounds are matched right to left; the
// combinators walk parents and earlier siblings with an explicit stack, and a failure that no
// other candidate can repair (no ancestor left, no sibling left) ends the search at once, so a
// match costs at most the depth of the tree per combinator instead of growing with every
// possible pairing.
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "html/selector.h"
#include "html/states.h"
#include "html/text.h"

namespace html {

namespace {

// Texts compared with or without regard to ASCII case.
bool Same(std::string_view a, std::string_view b, bool fold) {
  return fold ? base::EqualsIgnoringAsciiCase(a, b) : a == b;
}

// Whether `word` is one of the words of `list` (a class attribute, an [a~=v] value), which white
// space separates.
bool ContainsWord(std::string_view list, std::string_view word, bool fold = false) {
  if (word.empty()) return false;
  for (char c : word)
    if (base::IsAsciiWhitespace(c)) return false;
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && base::IsAsciiWhitespace(list[at])) ++at;
    const size_t begin = at;
    while (at < list.size() && !base::IsAsciiWhitespace(list[at])) ++at;
    if (Same(list.substr(begin, at - begin), word, fold)) return true;
  }
  return false;
}

// The nearest element that `step` (+1 or -1) reaches among the element's siblings.
Element SiblingElement(Element e, int step) {
  for (const GumboNode* node = Sibling(e, step); node != nullptr; node = Sibling(node, step))
    if (IsElement(node)) return node;
  return nullptr;
}

bool SameType(Element a, Element b) {
  if (a->v.element.tag != b->v.element.tag) return false;
  if (a->v.element.tag_namespace != b->v.element.tag_namespace) return false;
  return a->v.element.tag != GUMBO_TAG_UNKNOWN ||
         base::EqualsIgnoringAsciiCase(ElementName(a), ElementName(b));
}

// 1-based position among the element siblings (of the same type when `ofType`), counted from
// the first (step -1 counts the ones before) or from the last (step +1).
// Counting stops past `enough`: :first-child needs to know only whether any sibling comes first.
int64_t Position(Element e, int step, bool ofType, int64_t enough) {
  int64_t count = 1;
  for (Element s = SiblingElement(e, step); s != nullptr && count <= enough;
       s = SiblingElement(s, step))
    if (!ofType || SameType(s, e)) ++count;
  return count;
}

// The count that decides an+b: with a = 0 only whether the position is b, so one past b will do.
int64_t EnoughFor(int64_t a, int64_t b) {
  return a == 0 ? b : std::numeric_limits<int64_t>::max();
}

bool Nth(int64_t a, int64_t b, int64_t p) {
  if (a == 0) return p == b;
  const int64_t diff = p - b;
  return diff % a == 0 && diff / a >= 0;
}

bool ValueMatches(std::string_view value, AttributeOp op, std::string_view want, bool fold) {
  switch (op) {
    case AttributeOp::Exists:
      return true;
    case AttributeOp::Equals:
      return Same(value, want, fold);
    case AttributeOp::Includes:
      return ContainsWord(value, want, fold);
    case AttributeOp::DashMatch:
      return Same(value, want, fold) ||
             (value.size() > want.size() && Same(value.substr(0, want.size()), want, fold) &&
              value[want.size()] == '-');
    case AttributeOp::Prefix:
      return !want.empty() && value.size() >= want.size() &&
             Same(value.substr(0, want.size()), want, fold);
    case AttributeOp::Suffix:
      return !want.empty() && value.size() >= want.size() &&
             Same(value.substr(value.size() - want.size()), want, fold);
    case AttributeOp::Substring:
      if (want.empty() || value.size() < want.size()) return false;
      if (!fold) return value.find(want) != std::string_view::npos;
      for (size_t at = 0; at + want.size() <= value.size(); ++at)
        if (base::EqualsIgnoringAsciiCase(value.substr(at, want.size()), want)) return true;
      return false;
  }
  return false;
}

// Whether an attribute that the selector names matches it. An attribute without a namespace is
// named in lower case on an HTML element and as written elsewhere (SVG's viewBox); one in a
// namespace (xlink:href, xml:lang on SVG) only by "[*|name]", with its local name as written.
// HTML compares the values of the attributes in its list without regard to ASCII case, on its
// own elements.
bool AttributeMatches(Element e, const SimpleSelector& s) {
  const bool html = IsHtml(e);
  const GumboVector& attributes = e->v.element.attributes;
  for (unsigned i = 0; i < attributes.length; ++i) {
    const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
    const bool plain = a->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE;
    if (!plain && !s.AnyNamespace) continue;
    const std::string_view name(a->name);
    if (plain && html ? !base::EqualsIgnoringAsciiCase(name, s.Name) : name != s.CasedName)
      continue;
    if (ValueMatches(a->value, s.Op, s.Value, plain && html && s.FoldsValue)) return true;
  }
  return false;
}

// An element outside HTML has its name in its own case: SVG's mixed-case names as SVG spells
// them (clipPath, foreignObject), every other one in lower case, as the tokenizer made it.
bool ForeignNameIs(Element e, std::string_view name) {
  const std::string_view own = ElementName(e);
  if (e->v.element.tag_namespace == GUMBO_NAMESPACE_SVG && SvgName(own) != nullptr)
    return name == own;
  for (char c : name)
    if (c >= 'A' && c <= 'Z') return false;
  return base::EqualsIgnoringAsciiCase(own, name);
}

// No element and no character data among the children (a template's contents are none).
bool IsEmpty(Element e) {
  for (const GumboNode* child = FirstChild(e); child != nullptr; child = Sibling(child, +1))
    if (IsElement(child) || (IsText(child) && child->v.text.text[0] != '\0')) return false;
  return true;
}

// The element's language is the range or starts with it and a "-", in any ASCII case.
bool LangMatches(Element e, std::string_view range, TreeContext& context) {
  const std::optional<std::string_view> language = LanguageOf(e, context);
  return language && ValueMatches(*language, AttributeOp::DashMatch, range, true);
}

bool Holds(Element e, const SimpleSelector& s, TreeContext& context) {
  switch (s.Kind) {
    case Test::Type:
      if (s.Name.empty()) return true;
      if (!IsHtml(e)) return ForeignNameIs(e, s.CasedName);
      if (s.Tag != GUMBO_TAG_UNKNOWN) return e->v.element.tag == s.Tag;
      return e->v.element.tag == GUMBO_TAG_UNKNOWN &&
             base::EqualsIgnoringAsciiCase(ElementName(e), s.Name);
    case Test::NoNamespace:
      return false;
    case Test::Id: {
      const char* id = AttributeValue(e, "id");
      return id != nullptr && s.Value == id;
    }
    case Test::Class: {
      const char* classes = AttributeValue(e, "class");
      return classes != nullptr && ContainsWord(classes, s.Value);
    }
    case Test::Attribute:
      return AttributeMatches(e, s);
    case Test::Root:
      return e->parent != nullptr && e->parent->type == GUMBO_NODE_DOCUMENT;
    case Test::Empty:
      return IsEmpty(e);
    case Test::Lang:
      return LangMatches(e, s.Value, context);
    case Test::Link:
      return IsLink(e);
    case Test::Enabled:
      return FormStateOf(e) == FormState::Enabled;
    case Test::Disabled:
      return FormStateOf(e) == FormState::Disabled;
    case Test::Checked:
      return IsChecked(e, context);
    case Test::Never:
      return false;
    default:
      break;
  }
  // The structural tests count element siblings; an element without a parent element (the
  // root) is nobody's child and has no position.
  if (ParentElement(e) == nullptr) return false;
  switch (s.Kind) {
    case Test::NthChild:
      return Nth(s.A, s.B, Position(e, -1, false, EnoughFor(s.A, s.B)));
    case Test::NthLastChild:
      return Nth(s.A, s.B, Position(e, +1, false, EnoughFor(s.A, s.B)));
    case Test::NthOfType:
      return Nth(s.A, s.B, Position(e, -1, true, EnoughFor(s.A, s.B)));
    case Test::NthLastOfType:
      return Nth(s.A, s.B, Position(e, +1, true, EnoughFor(s.A, s.B)));
    case Test::OnlyChild:
      return SiblingElement(e, -1) == nullptr && SiblingElement(e, +1) == nullptr;
    case Test::OnlyOfType:
      return Position(e, -1, true, 1) == 1 && Position(e, +1, true, 1) == 1;
    default:
      return false;
  }
}

bool CompoundMatches(Element e, const Compound& compound, TreeContext& context) {
  for (const SimpleSelector& s : compound.Tests)
    if (Holds(e, s, context) == s.Negated) return false;
  return true;
}

enum class Outcome : uint8_t { Matches, FailsLocally, FailsAllSiblings, FailsCompletely };

struct Frame {
  Element At;      // the element matched against Parts[Part]
  Element Cursor;  // the candidate now tried for Parts[Part - 1]
  size_t Part;
  size_t VisitedFrom;  // this frame's candidates start here in Scratch::Visited
};

struct LoopKey {
  Element Candidate;
  size_t Part;
  bool operator==(const LoopKey&) const = default;
};

struct LoopKeyHash {
  size_t operator()(const LoopKey& k) const {
    return std::hash<const void*>()(k.Candidate) * 31 + k.Part;
  }
};

// What one query reuses between the elements it tests. A search along ancestors (or earlier
// siblings) for Parts[Part - 1], starting at a given candidate, always ends the same way, so its
// outcome is kept for every candidate it passed: the next search that reaches one of them stops
// there. Without this, a tree of nested tables costs a walk to the top for every row.
struct Scratch {
  TreeContext* Context = nullptr;  // shared by the scratches of one query
  const ComplexSelector* Complex = nullptr;
  std::vector<Frame> Stack;
  std::vector<Element> Visited;
  std::unordered_map<LoopKey, Outcome, LoopKeyHash> Loops;
};

// The memory a scratch holds. Each remembered outcome is a node of the map (a link, the key and
// the outcome, in a block of malloc's with its own header word) and about one bucket.
size_t BytesOf(const Scratch& scratch) {
  using Node = std::pair<void*, std::pair<const LoopKey, Outcome>>;
  constexpr size_t kBlock = (sizeof(Node) + sizeof(void*) + 15) / 16 * 16;
  return scratch.Loops.size() * kBlock + scratch.Loops.bucket_count() * sizeof(void*) +
         scratch.Stack.capacity() * sizeof(Frame) + scratch.Visited.capacity() * sizeof(Element);
}

// The step from an element to its first candidate for the compound on the left, or from one
// candidate to the next: parents for the ancestor combinators, earlier siblings for the others.
Element Step(Element e, Combinator c) {
  return (c == Combinator::Child || c == Combinator::Descendant) ? ParentElement(e)
                                                                 : SiblingElement(e, -1);
}

Outcome NoCandidate(Combinator c) {
  return (c == Combinator::Child || c == Combinator::Descendant) ? Outcome::FailsCompletely
                                                                 : Outcome::FailsAllSiblings;
}

bool Loops(Combinator c) {
  return c == Combinator::Descendant || c == Combinator::Sibling;
}

// Whether an outcome for a candidate ends the search over further candidates.
bool Ends(Combinator c, Outcome outcome) {
  if (c == Combinator::Descendant)
    return outcome == Outcome::Matches || outcome == Outcome::FailsCompletely;
  if (c == Combinator::Sibling) return outcome != Outcome::FailsLocally;
  return true;
}

bool ComplexMatches(Element e, const ComplexSelector& complex, Scratch& scratch) {
  if (scratch.Complex != &complex) {
    scratch.Complex = &complex;
    scratch.Loops.clear();
  }
  const std::vector<Compound>& parts = complex.Parts;
  std::vector<Frame>& stack = scratch.Stack;
  std::vector<Element>& visited = scratch.Visited;
  stack.clear();
  visited.clear();
  Outcome outcome = Outcome::FailsLocally;
  bool fresh = true;  // the top frame has not been looked at yet
  stack.push_back({e, nullptr, parts.size() - 1, 0});

  // Tries `candidate` for the compound left of the top frame; returns false when the outcome
  // is already known (then in `outcome`).
  auto tryCandidate = [&](Element candidate) {
    Frame& top = stack.back();
    const Combinator c = parts[top.Part].Before;
    if (Loops(c)) {
      const auto known = scratch.Loops.find({candidate, top.Part});
      if (known != scratch.Loops.end()) {
        outcome = known->second;
        return false;
      }
      visited.push_back(candidate);
    }
    top.Cursor = candidate;
    const size_t part = top.Part - 1;
    stack.push_back({candidate, nullptr, part, visited.size()});
    return true;
  };

  for (;;) {
    Frame& top = stack.back();
    if (fresh) {
      if (!CompoundMatches(top.At, parts[top.Part], *scratch.Context)) {
        outcome = Outcome::FailsLocally;
      } else if (top.Part == 0) {
        outcome = Outcome::Matches;
      } else {
        const Combinator c = parts[top.Part].Before;
        const Element next = Step(top.At, c);
        if (next == nullptr)
          outcome = NoCandidate(c);
        else if (tryCandidate(next))
          continue;
      }
    } else {
      // The frame above this one finished with `outcome`: decide, or try the next candidate.
      const Combinator c = parts[top.Part].Before;
      if (!Ends(c, outcome)) {
        const Element next = Step(top.Cursor, c);
        if (next == nullptr) {
          outcome = NoCandidate(c);
        } else if (tryCandidate(next)) {
          fresh = true;
          continue;
        }
      }
    }
    // The top frame is finished with `outcome`.
    Frame& done = stack.back();
    if (done.Part > 0 && Loops(parts[done.Part].Before))
      for (size_t i = done.VisitedFrom; i < visited.size(); ++i)
        scratch.Loops.emplace(LoopKey{visited[i], done.Part}, outcome);
    visited.resize(done.VisitedFrom);
    stack.pop_back();
    fresh = false;
    if (stack.empty()) return outcome == Outcome::Matches;
  }
}

bool MatchesAny(Element e, const Selector& selector, Scratch& scratch) {
  for (const ComplexSelector& complex : selector.Group)
    if (ComplexMatches(e, complex, scratch)) return true;
  return false;
}

}  // namespace

bool Matches(Element element, const Selector& selector) {
  if (!IsElement(element)) return false;
  TreeContext context{TreeOf(element), std::nullopt};
  Scratch scratch;
  scratch.Context = &context;
  return MatchesAny(element, selector, scratch);
}

std::optional<std::vector<Element>> Query(const GumboNode* start, const Selector& selector,
                                          size_t limit) {
  std::vector<Element> found;
  if (start == nullptr) return found;
  // One scratch per complex selector of the group, so each keeps what it learned.
  TreeContext context{TreeOf(start), std::nullopt};
  std::vector<Scratch> scratch(selector.Group.size());
  for (Scratch& s : scratch) s.Context = &context;
  for (const GumboNode* at = NextInside(start, start); at != nullptr; at = NextInside(at, start)) {
    if (!IsElement(at)) continue;
    for (size_t i = 0; i < selector.Group.size(); ++i) {
      if (ComplexMatches(at, selector.Group[i], scratch[i])) {
        found.push_back(at);
        break;
      }
    }
    size_t bytes = found.capacity() * sizeof(Element) + BytesOf(context);
    for (const Scratch& s : scratch) bytes += BytesOf(s);
    if (bytes > limit) return std::nullopt;
  }
  return found;
}

std::vector<Element> Query(const GumboNode* start, const Selector& selector) {
  return *Query(start, selector, SIZE_MAX);
}

}  // namespace html
