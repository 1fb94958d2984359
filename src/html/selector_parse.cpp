// The selector grammar of Selectors Level 3, read straight from the text: groups, compounds,
// combinators, identifiers and strings with CSS escapes, attribute operators, pseudo-classes
// with an+b arguments, :not() with one simple selector, and comments between tokens. The only
// nesting is :not(), one level deep, so no input can make the parser recurse. What later levels
// added (:is(), :has(), lists in :not(), [a=v i], :any-link, ...) is refused.
#include <gumbo.h>

#include <limits>

#include "base/ascii.h"
#include "base/utf8.h"
#include "html/selector.h"

namespace html {

namespace {

// A value outside 0 to 255, the range Peek gives for bytes, so a NUL byte in the text is not taken
// for its end.
constexpr int kEnd = -1;

bool IsNewline(int c) {
  return c == '\n' || c == '\r' || c == '\f';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsHex(int c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsNameStart(int c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool IsNameChar(int c) {
  return IsNameStart(c) || IsDigit(c) || c == '-';
}

// Compares exactly, so the caller must lower-case the name first.
bool IsPseudoElement(std::string_view name) {
  return name == "before" || name == "after" || name == "first-line" || name == "first-letter";
}

void SetType(SimpleSelector& test, std::string name) {
  test.Kind = Test::Type;
  test.Name = base::AsciiLowered(name);
  test.CasedName = std::move(name);
  test.Tag = test.Name.empty() ? GUMBO_TAG_UNKNOWN : gumbo_tag_enum(test.Name.c_str());
}

// The attributes whose values an HTML element's attribute selectors compare without regard to
// ASCII case, as the HTML standard lists them (mostly enumerated values: [type=checkbox] finds
// type=CheckBox).
bool FoldsValue(std::string_view lowered) {
  static constexpr std::string_view kFolded[] = {
      "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
      "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
      "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
      "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
      "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
      "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
      "type",       "valign",         "valuetype", "vlink"};
  for (std::string_view name : kFolded)
    if (name == lowered) return true;
  return false;
}

struct Parser {
  std::string_view Text;
  size_t At = 0;
  std::string Error;

  // The cast keeps bytes from 0x80 up positive; as negative chars they would fail the test in
  // IsNameStart, and 0xFF would look like kEnd.
  int Peek(size_t ahead = 0) const {
    return At + ahead < Text.size() ? static_cast<unsigned char>(Text[At + ahead]) : kEnd;
  }

  // Notes the first error; the compile fails once one is noted, whatever the reading returns.
  bool Fail(std::string_view reason) {
    if (Error.empty()) {
      Error = "invalid selector \"" + std::string(Text) + "\": " + std::string(reason) +
              " at offset " + std::to_string(At);
    }
    return false;
  }

  // Comments, which the grammar drops between any two tokens: "p/**/.a" is "p.a", while
  // "p/**/a" stays two type selectors with nothing between them. One that is not closed is an
  // error, and the reading goes on at the end of the text.
  void SkipComments() {
    while (Peek() == '/' && Peek(1) == '*') {
      const size_t end = Text.find("*/", At + 2);
      if (end == std::string_view::npos) {
        Fail("unterminated comment");
        At = Text.size();
        return;
      }
      At = end + 2;
    }
  }

  // White space and comments; whether there was white space (a comment alone is none).
  bool SkipSpace() {
    bool space = false;
    for (;;) {
      SkipComments();
      if (!base::IsAsciiWhitespace(Peek())) return space;
      while (base::IsAsciiWhitespace(Peek())) ++At;
      space = true;
    }
  }

  // A backslash before a line break or at the end of the text is no escape.
  bool EscapeAt(size_t ahead) const {
    return Peek(ahead) == '\\' && Peek(ahead + 1) != kEnd && !IsNewline(Peek(ahead + 1));
  }

  // One leading hyphen is allowed, but what follows must start a name: `-a` passes, `-1` and `--a`
  // do not.
  bool IdentStartsAt(size_t ahead) const {
    if (Peek(ahead) == '-') ++ahead;
    return IsNameStart(Peek(ahead)) || EscapeAt(ahead);
  }

  // At a backslash that starts a valid escape.
  void ReadEscape(std::string& out) {
    ++At;
    if (!IsHex(Peek())) {
      out.push_back(Text[At++]);  // the rest of a multi-byte character follows as name bytes
      return;
    }
    uint32_t value = 0;
    for (int digits = 0; digits < 6 && IsHex(Peek()); ++digits) {
      const int c = Peek();
      value = value * 16 + static_cast<uint32_t>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      ++At;
    }
    if (Peek() == '\r' && Peek(1) == '\n')
      At += 2;
    else if (base::IsAsciiWhitespace(Peek()))
      ++At;
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) value = 0xFFFD;
    base::AppendUtf8(out, value);
  }

  // name: one or more name characters or escapes.
  bool ReadName(std::string& out) {
    const size_t from = At;
    for (;;)
      if (IsNameChar(Peek()))
        out.push_back(Text[At++]);
      else if (EscapeAt(0))
        ReadEscape(out);
      else
        break;
    return At != from || Fail("expected a name");
  }

  bool ReadIdent(std::string& out) {
    // Once this check passes, ReadName cannot fail: a name character or an escape is sure to
    // follow the optional hyphen. Text is appended to `out`, so callers hand in an empty string.
    if (!IdentStartsAt(0)) return Fail("expected an identifier");
    if (Peek() == '-') out.push_back(Text[At++]);
    return ReadName(out);
  }

  // Called at the opening quote. Only the same quote ends the string; the other kind is ordinary
  // text.
  bool ReadString(std::string& out) {
    const int quote = Peek();
    ++At;
    for (;;) {
      const int c = Peek();
      if (c == kEnd) return Fail("unterminated string");
      if (c == quote) {
        ++At;
        return true;
      }
      if (IsNewline(c)) return Fail("line break in a string");
      if (c == '\\') {
        const int next = Peek(1);
        // With the end and line breaks ruled out here, the backslash is sure to start a valid
        // escape, as ReadEscape requires.
        if (next == kEnd) return Fail("unterminated string");
        if (IsNewline(next)) {  // an escaped line break continues the string
          At += (next == '\r' && Peek(2) == '\n') ? 3 : 2;
          continue;
        }
        ReadEscape(out);
        continue;
      }
      out.push_back(Text[At++]);
    }
  }

  // Type or universal selector with an optional namespace prefix, at the start of a compound
  // (or inside :not). Adds nothing when the compound does not start with one.
  bool ReadTypeSelector(std::vector<SimpleSelector>& tests, bool& found) {
    found = false;
    bool star = false;
    bool named = false;
    std::string name;
    if (Peek() == '*') {
      star = true;
      ++At;
    } else if (IdentStartsAt(0)) {
      named = true;
      if (!ReadIdent(name)) return false;
    }
    SkipComments();
    if (Peek() == '|' && Peek(1) != '=') {
      ++At;
      // No namespaces are declared, so only "*|" (any) and "|" (none) are prefixes.
      if (named) return Fail("undeclared namespace prefix");
      const bool none = !star;
      SkipComments();
      std::string local;
      if (Peek() == '*')
        ++At;
      else if (!ReadIdent(local))
        return false;
      found = true;
      SimpleSelector test;
      if (none)
        test.Kind = Test::NoNamespace;
      else
        SetType(test, std::move(local));
      tests.push_back(std::move(test));
      return true;
    }
    if (!star && !named) return true;
    found = true;
    SimpleSelector test;
    SetType(test, star ? std::string() : std::move(name));
    tests.push_back(std::move(test));
    return true;
  }

  bool ReadAttribute(SimpleSelector& test) {
    ++At;  // [
    SkipSpace();
    // A namespace prefix: "*|" any namespace, "|" none, which is also what no prefix means.
    if (Peek() == '*') {
      ++At;
      SkipComments();
      if (Peek() != '|' || Peek(1) == '=') return Fail("expected |");
      test.AnyNamespace = true;
    }
    if (Peek() == '|' && Peek(1) != '=') {
      ++At;
      SkipComments();
    }
    if (!ReadIdent(test.CasedName)) return false;
    SkipComments();
    if (Peek() == '|' && Peek(1) != '=') return Fail("undeclared namespace prefix");
    test.Kind = Test::Attribute;
    test.Name = base::AsciiLowered(test.CasedName);
    test.FoldsValue = FoldsValue(test.Name);
    SkipSpace();
    if (Peek() == ']') {
      ++At;
      test.Op = AttributeOp::Exists;
      return true;
    }
    switch (Peek()) {
      case '=':
        test.Op = AttributeOp::Equals;
        break;
      case '~':
        test.Op = AttributeOp::Includes;
        break;
      case '|':
        test.Op = AttributeOp::DashMatch;
        break;
      case '^':
        test.Op = AttributeOp::Prefix;
        break;
      case '$':
        test.Op = AttributeOp::Suffix;
        break;
      case '*':
        test.Op = AttributeOp::Substring;
        break;
      default:
        return Fail("expected an attribute operator or ]");
    }
    if (test.Op != AttributeOp::Equals) {
      if (Peek(1) != '=') return Fail("expected an attribute operator");
      ++At;
    }
    ++At;
    SkipSpace();
    if (Peek() == '"' || Peek() == '\'') {
      if (!ReadString(test.Value)) return false;
    } else if (!ReadIdent(test.Value)) {
      return false;
    }
    SkipSpace();
    if (Peek() != ']') return Fail("expected ]");
    ++At;
    return true;
  }

  // The argument of the :nth-*() pseudo-classes: odd, even, or an+b with its optional parts.
  bool ReadNth(SimpleSelector& test) {
    // The text up to ")", lower-cased, each comment in it read as a space: the tokens it
    // separates stay apart, as "2/**/n" (a number and a name) is no an+b.
    std::string arg;
    for (;;) {
      if (Peek() == '/' && Peek(1) == '*') {
        SkipComments();
        arg.push_back(' ');
        continue;
      }
      if (Peek() == kEnd) return Fail("expected )");
      if (Peek() == ')') break;
      arg.push_back(base::AsciiLower(Text[At++]));
    }
    ++At;  // )
    size_t begin = 0;
    size_t end = arg.size();
    while (begin < end && base::IsAsciiWhitespace(arg[begin])) ++begin;
    while (end > begin && base::IsAsciiWhitespace(arg[end - 1])) --end;
    const std::string_view a(arg.data() + begin, end - begin);
    if (a == "odd") {
      test.A = 2;
      test.B = 1;
      return true;
    }
    if (a == "even") {
      test.A = 2;
      test.B = 0;
      return true;
    }
    size_t i = 0;
    // Numbers beyond any position a tree can have are clamped; the arithmetic stays in range.
    constexpr int64_t kCap = int64_t{1} << 40;
    auto number = [&](int64_t& out) {
      const size_t from = i;
      out = 0;
      while (i < a.size() && IsDigit(a[i])) {
        out = std::min<int64_t>(kCap, out * 10 + (a[i] - '0'));
        ++i;
      }
      return i != from;
    };
    int64_t sign = 1;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) sign = a[i++] == '-' ? -1 : 1;
    int64_t value = 0;
    const bool digits = number(value);
    if (i < a.size() && a[i] == 'n') {
      ++i;
      test.A = sign * (digits ? value : 1);
      test.B = 0;
      while (i < a.size() && base::IsAsciiWhitespace(a[i])) ++i;
      if (i == a.size()) return true;
      if (a[i] != '+' && a[i] != '-') return Fail("bad an+b argument");
      const int64_t bsign = a[i++] == '-' ? -1 : 1;
      while (i < a.size() && base::IsAsciiWhitespace(a[i])) ++i;
      if (!number(value) || i != a.size()) return Fail("bad an+b argument");
      test.B = bsign * value;
      return true;
    }
    if (!digits || i != a.size()) return Fail("bad an+b argument");
    test.A = 0;
    test.B = sign * value;
    return true;
  }

  // A pseudo-class or pseudo-element after ":". Sets `element` for a pseudo-element, which must
  // end the selector.
  bool ReadPseudo(SimpleSelector& test, bool inNot, bool& element) {
    ++At;  // :
    element = false;
    SkipComments();
    if (Peek() == ':') {
      ++At;
      SkipComments();
      std::string name;
      if (!ReadIdent(name)) return false;
      name = base::AsciiLowered(std::move(name));
      if (!IsPseudoElement(name)) return Fail("unknown pseudo-element");
      return PseudoElement(test, inNot, element);
    }
    std::string name;
    if (!ReadIdent(name)) return false;
    name = base::AsciiLowered(std::move(name));
    if (Peek() == '(') {
      ++At;
      if (name == "not") {
        if (inNot) return Fail(":not() inside :not()");
        return ReadNegation(test);
      }
      if (name == "lang") {
        SkipSpace();
        test.Kind = Test::Lang;
        if (!ReadIdent(test.Value)) return false;
        SkipSpace();
        if (Peek() != ')') return Fail("expected )");
        ++At;
        return true;
      }
      if (name == "nth-child")
        test.Kind = Test::NthChild;
      else if (name == "nth-last-child")
        test.Kind = Test::NthLastChild;
      else if (name == "nth-of-type")
        test.Kind = Test::NthOfType;
      else if (name == "nth-last-of-type")
        test.Kind = Test::NthLastOfType;
      else
        return Fail("unknown pseudo-class function");
      return ReadNth(test);
    }
    struct Plain {
      std::string_view Name;
      Test Kind;
      int64_t B;
    };
    static constexpr Plain kPlain[] = {
        {"root", Test::Root, 0},
        {"empty", Test::Empty, 0},
        {"first-child", Test::NthChild, 1},
        {"last-child", Test::NthLastChild, 1},
        {"first-of-type", Test::NthOfType, 1},
        {"last-of-type", Test::NthLastOfType, 1},
        {"only-child", Test::OnlyChild, 0},
        {"only-of-type", Test::OnlyOfType, 0},
        {"link", Test::Link, 0},
        {"enabled", Test::Enabled, 0},
        {"disabled", Test::Disabled, 0},
        {"checked", Test::Checked, 0},
        // A parsed page has no history, no pointer, no focus and no fragment to point at.
        {"visited", Test::Never, 0},
        {"hover", Test::Never, 0},
        {"active", Test::Never, 0},
        {"focus", Test::Never, 0},
        {"target", Test::Never, 0},
    };
    for (const Plain& plain : kPlain) {
      if (name == plain.Name) {
        test.Kind = plain.Kind;
        test.A = 0;
        test.B = plain.B;
        return true;
      }
    }
    // The four pseudo-elements of the first edition may also follow a single ":".
    if (IsPseudoElement(name)) return PseudoElement(test, inNot, element);
    return Fail("unknown pseudo-class");
  }

  // A pseudo-element matches nothing in a parsed page and must end the selector.
  bool PseudoElement(SimpleSelector& test, bool inNot, bool& element) {
    if (inNot) return Fail("pseudo-element inside :not()");
    test.Kind = Test::Never;
    element = true;
    return true;
  }

  // One simple selector of any kind but type (`#`, `.`, `[`, `:`); false with no error when
  // none starts here.
  bool ReadSimple(SimpleSelector& test, bool inNot, bool& element, bool& found) {
    found = true;
    element = false;
    switch (Peek()) {
      case '#':
        ++At;
        test.Kind = Test::Id;
        return ReadName(test.Value);
      case '.':
        ++At;
        SkipComments();
        test.Kind = Test::Class;
        return ReadIdent(test.Value);
      case '[':
        return ReadAttribute(test);
      case ':':
        return ReadPseudo(test, inNot, element);
      default:
        found = false;
        return true;
    }
  }

  // Called just after the `(`, and takes the closing one. A second simple selector, as in
  // `:not(a.b)`, fails at the check for `)`.
  bool ReadNegation(SimpleSelector& test) {
    SkipSpace();
    std::vector<SimpleSelector> inner;
    bool found = false;
    if (!ReadTypeSelector(inner, found)) return false;
    if (!found) {
      SimpleSelector simple;
      bool element = false;
      if (!ReadSimple(simple, true, element, found)) return false;
      if (!found) return Fail("expected a simple selector in :not()");
      inner.push_back(std::move(simple));
    }
    SkipSpace();
    if (Peek() != ')') return Fail("expected ) after the simple selector in :not()");
    ++At;
    // `inner` holds exactly one test here. Negated is set after the move, because the move
    // replaces the whole of `test`.
    test = std::move(inner.front());
    test.Negated = true;
    return true;
  }

  bool ReadCompound(Compound& compound, bool& element) {
    element = false;
    bool found = false;
    if (!ReadTypeSelector(compound.Tests, found)) return false;
    for (;;) {
      SkipComments();
      SimpleSelector test;
      bool simple = false;
      if (!ReadSimple(test, false, element, simple)) return false;
      if (!simple) break;
      compound.Tests.push_back(std::move(test));
      if (element) break;
    }
    if (compound.Tests.empty()) return Fail("expected a selector");
    return true;
  }

  // Parts run from left to right, and Before says how each is joined to the one on its left. `a >
  // b c` gives Descendant, Child, Descendant; the first is a placeholder, as nothing stands before
  // `a`.
  bool ReadComplex(ComplexSelector& complex) {
    Combinator before = Combinator::Descendant;
    for (;;) {
      Compound compound;
      compound.Before = before;
      bool element = false;
      if (!ReadCompound(compound, element)) return false;
      complex.Parts.push_back(std::move(compound));
      const bool space = SkipSpace();
      const int c = Peek();
      // Tested before `element`, so a pseudo-element may be followed by white space, a comma or
      // the end.
      if (c == kEnd || c == ',') return true;
      if (element) return Fail("a pseudo-element must end the selector");
      if (c == '>' || c == '+' || c == '~') {
        before =
            c == '>' ? Combinator::Child : (c == '+' ? Combinator::Adjacent : Combinator::Sibling);
        ++At;
        SkipSpace();
      } else if (space) {
        // White space counts as a combinator only when no explicit one follows it, so `a > b` is
        // not read as two combinators.
        before = Combinator::Descendant;
      } else {
        return Fail("unexpected character");
      }
    }
  }

  bool ReadGroup(Selector& selector) {
    SkipSpace();
    for (;;) {
      ComplexSelector complex;
      if (!ReadComplex(complex)) return false;
      selector.Group.push_back(std::move(complex));
      if (Peek() == kEnd) return true;
      // ReadComplex succeeds only at the end or at a comma, so this character needs no check.
      ++At;  // ,
      SkipSpace();
    }
  }
};

}  // namespace

base::Result<Selector> CompileSelector(std::string_view text) {
  Parser parser;
  parser.Text = text;
  Selector selector;
  if (!parser.ReadGroup(selector) || !parser.Error.empty())
    return {{}, base::NewFailure(std::move(parser.Error))};
  return {std::move(selector), std::nullopt};
}

}  // namespace html
