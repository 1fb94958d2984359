// The selector grammar of Selectors Level 3, read straight from the text: groups, compounds,
// combinators, identifiers and strings with CSS escapes, attribute operators, pseudo-classes
// with an+b arguments, :not() with one simple selector. The only nesting is :not(), one level
// deep, so no input can make the parser recurse.
#include <gumbo.h>

#include <limits>

#include "html/selector.h"
#include "html/utf8.h"

namespace html {

namespace {

constexpr int kEnd = -1;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isNewline(int c) {
  return c == '\n' || c == '\r' || c == '\f';
}
bool isDigit(int c) {
  return c >= '0' && c <= '9';
}
bool isHex(int c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isNameStart(int c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool isNameChar(int c) {
  return isNameStart(c) || isDigit(c) || c == '-';
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return text;
}

void setType(SimpleSelector& test, std::string name) {
  test.Kind = Test::Type;
  test.Name = lowerAscii(std::move(name));
  test.Tag = test.Name.empty() ? GUMBO_TAG_UNKNOWN : gumbo_tag_enum(test.Name.c_str());
}

struct Parser {
  std::string_view Text;
  size_t At = 0;
  std::string Error;

  int peek(size_t ahead = 0) const {
    return At + ahead < Text.size() ? static_cast<unsigned char>(Text[At + ahead]) : kEnd;
  }

  bool fail(std::string_view reason) {
    if (Error.empty()) {
      Error = "invalid selector \"" + std::string(Text) + "\": " + std::string(reason) +
              " at offset " + std::to_string(At);
    }
    return false;
  }

  bool skipSpace() {
    const size_t from = At;
    while (isSpace(peek())) {
      ++At;
    }
    return At != from;
  }

  bool escapeAt(size_t ahead) const {
    return peek(ahead) == '\\' && peek(ahead + 1) != kEnd && !isNewline(peek(ahead + 1));
  }

  bool identStartsAt(size_t ahead) const {
    if (peek(ahead) == '-') {
      ++ahead;
    }
    return isNameStart(peek(ahead)) || escapeAt(ahead);
  }

  // At a backslash that starts a valid escape.
  void readEscape(std::string& out) {
    ++At;
    if (!isHex(peek())) {
      out.push_back(Text[At++]);  // the rest of a multi-byte character follows as name bytes
      return;
    }
    uint32_t value = 0;
    for (int digits = 0; digits < 6 && isHex(peek()); ++digits) {
      const int c = peek();
      value = value * 16 + static_cast<uint32_t>(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
      ++At;
    }
    if (peek() == '\r' && peek(1) == '\n') {
      At += 2;
    } else if (isSpace(peek())) {
      ++At;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      value = 0xFFFD;
    }
    AppendUtf8(out, value);
  }

  // name: one or more name characters or escapes.
  bool readName(std::string& out) {
    const size_t from = At;
    for (;;) {
      if (isNameChar(peek())) {
        out.push_back(Text[At++]);
      } else if (escapeAt(0)) {
        readEscape(out);
      } else {
        break;
      }
    }
    return At != from || fail("expected a name");
  }

  bool readIdent(std::string& out) {
    if (!identStartsAt(0)) {
      return fail("expected an identifier");
    }
    if (peek() == '-') {
      out.push_back(Text[At++]);
    }
    return readName(out);
  }

  bool readString(std::string& out) {
    const int quote = peek();
    ++At;
    for (;;) {
      const int c = peek();
      if (c == kEnd) {
        return fail("unterminated string");
      }
      if (c == quote) {
        ++At;
        return true;
      }
      if (isNewline(c)) {
        return fail("line break in a string");
      }
      if (c == '\\') {
        const int next = peek(1);
        if (next == kEnd) {
          return fail("unterminated string");
        }
        if (isNewline(next)) {  // an escaped line break continues the string
          At += (next == '\r' && peek(2) == '\n') ? 3 : 2;
          continue;
        }
        readEscape(out);
        continue;
      }
      out.push_back(Text[At++]);
    }
  }

  // Type or universal selector with an optional namespace prefix, at the start of a compound
  // (or inside :not). Adds nothing when the compound does not start with one.
  bool readTypeSelector(std::vector<SimpleSelector>& tests, bool& found) {
    found = false;
    bool star = false;
    bool named = false;
    std::string name;
    if (peek() == '*') {
      star = true;
      ++At;
    } else if (identStartsAt(0)) {
      named = true;
      if (!readIdent(name)) {
        return false;
      }
    }
    if (peek() == '|' && peek(1) != '=') {
      ++At;
      // No namespaces are declared, so only "*|" (any) and "|" (none) are prefixes.
      if (named) {
        return fail("undeclared namespace prefix");
      }
      const bool none = !star;
      std::string local;
      if (peek() == '*') {
        ++At;
      } else if (!readIdent(local)) {
        return false;
      }
      found = true;
      SimpleSelector test;
      if (none) {
        test.Kind = Test::NoNamespace;
      } else {
        setType(test, std::move(local));
      }
      tests.push_back(std::move(test));
      return true;
    }
    if (!star && !named) {
      return true;
    }
    found = true;
    SimpleSelector test;
    setType(test, star ? std::string() : std::move(name));
    tests.push_back(std::move(test));
    return true;
  }

  bool readAttribute(SimpleSelector& test) {
    ++At;  // [
    skipSpace();
    if (peek() == '*' && peek(1) == '|' && peek(2) != '=') {
      At += 2;
    } else if (peek() == '|' && peek(1) != '=') {
      ++At;
    }
    if (!readIdent(test.Name)) {
      return false;
    }
    if (peek() == '|' && peek(1) != '=') {
      return fail("undeclared namespace prefix");
    }
    test.Kind = Test::Attribute;
    test.Name = lowerAscii(std::move(test.Name));
    skipSpace();
    if (peek() == ']') {
      ++At;
      test.Op = AttributeOp::Exists;
      return true;
    }
    switch (peek()) {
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
        return fail("expected an attribute operator or ]");
    }
    if (test.Op != AttributeOp::Equals) {
      if (peek(1) != '=') {
        return fail("expected an attribute operator");
      }
      ++At;
    }
    ++At;
    skipSpace();
    if (peek() == '"' || peek() == '\'') {
      if (!readString(test.Value)) {
        return false;
      }
    } else if (!readIdent(test.Value)) {
      return false;
    }
    skipSpace();
    if (peek() != ']') {
      return fail("expected ]");
    }
    ++At;
    return true;
  }

  // The argument of the :nth-*() pseudo-classes: odd, even, or an+b with its optional parts.
  bool readNth(SimpleSelector& test) {
    const size_t close = Text.find(')', At);
    if (close == std::string_view::npos) {
      return fail("expected )");
    }
    std::string arg = lowerAscii(std::string(Text.substr(At, close - At)));
    size_t begin = 0;
    size_t end = arg.size();
    while (begin < end && isSpace(arg[begin])) {
      ++begin;
    }
    while (end > begin && isSpace(arg[end - 1])) {
      --end;
    }
    const std::string_view a(arg.data() + begin, end - begin);
    At = close + 1;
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
      while (i < a.size() && isDigit(a[i])) {
        out = std::min<int64_t>(kCap, out * 10 + (a[i] - '0'));
        ++i;
      }
      return i != from;
    };
    int64_t sign = 1;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) {
      sign = a[i++] == '-' ? -1 : 1;
    }
    int64_t value = 0;
    const bool digits = number(value);
    if (i < a.size() && a[i] == 'n') {
      ++i;
      test.A = sign * (digits ? value : 1);
      test.B = 0;
      while (i < a.size() && isSpace(a[i])) {
        ++i;
      }
      if (i == a.size()) {
        return true;
      }
      if (a[i] != '+' && a[i] != '-') {
        return fail("bad an+b argument");
      }
      const int64_t bsign = a[i++] == '-' ? -1 : 1;
      while (i < a.size() && isSpace(a[i])) {
        ++i;
      }
      if (!number(value) || i != a.size()) {
        return fail("bad an+b argument");
      }
      test.B = bsign * value;
      return true;
    }
    if (!digits || i != a.size()) {
      return fail("bad an+b argument");
    }
    test.A = 0;
    test.B = sign * value;
    return true;
  }

  // A pseudo-class or pseudo-element after ":". Sets `element` for a pseudo-element, which must
  // end the selector.
  bool readPseudo(SimpleSelector& test, bool in_not, bool& element) {
    ++At;  // :
    element = false;
    if (peek() == ':') {
      ++At;
      std::string name;
      if (!readIdent(name)) {
        return false;
      }
      name = lowerAscii(std::move(name));
      if (name != "before" && name != "after" && name != "first-line" && name != "first-letter") {
        return fail("unknown pseudo-element");
      }
      if (in_not) {
        return fail("pseudo-element inside :not()");
      }
      test.Kind = Test::Never;
      element = true;
      return true;
    }
    std::string name;
    if (!readIdent(name)) {
      return false;
    }
    name = lowerAscii(std::move(name));
    if (peek() == '(') {
      ++At;
      if (name == "not") {
        if (in_not) {
          return fail(":not() inside :not()");
        }
        return readNegation(test);
      }
      if (name == "lang") {
        skipSpace();
        test.Kind = Test::Lang;
        if (!readIdent(test.Value)) {
          return false;
        }
        skipSpace();
        if (peek() != ')') {
          return fail("expected )");
        }
        ++At;
        return true;
      }
      if (name == "nth-child") {
        test.Kind = Test::NthChild;
      } else if (name == "nth-last-child") {
        test.Kind = Test::NthLastChild;
      } else if (name == "nth-of-type") {
        test.Kind = Test::NthOfType;
      } else if (name == "nth-last-of-type") {
        test.Kind = Test::NthLastOfType;
      } else {
        return fail("unknown pseudo-class function");
      }
      return readNth(test);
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
    };
    for (const Plain& plain : kPlain) {
      if (name == plain.Name) {
        test.Kind = plain.Kind;
        test.A = 0;
        test.B = plain.B;
        return true;
      }
    }
    // States of user interaction and of form controls: a parsed page has none of them.
    static constexpr std::string_view kStates[] = {
        "link",   "visited", "hover",    "active",  "focus",
        "target", "enabled", "disabled", "checked", "indeterminate",
    };
    for (std::string_view state : kStates) {
      if (name == state) {
        test.Kind = Test::Never;
        return true;
      }
    }
    if (name == "before" || name == "after" || name == "first-line" || name == "first-letter") {
      if (in_not) {
        return fail("pseudo-element inside :not()");
      }
      test.Kind = Test::Never;
      element = true;
      return true;
    }
    return fail("unknown pseudo-class");
  }

  // One simple selector of any kind but type (`#`, `.`, `[`, `:`); false with no error when
  // none starts here.
  bool readSimple(SimpleSelector& test, bool in_not, bool& element, bool& found) {
    found = true;
    element = false;
    switch (peek()) {
      case '#':
        ++At;
        test.Kind = Test::Id;
        return readName(test.Value);
      case '.':
        ++At;
        test.Kind = Test::Class;
        return readIdent(test.Value);
      case '[':
        return readAttribute(test);
      case ':':
        return readPseudo(test, in_not, element);
      default:
        found = false;
        return true;
    }
  }

  bool readNegation(SimpleSelector& test) {
    skipSpace();
    std::vector<SimpleSelector> inner;
    bool found = false;
    if (!readTypeSelector(inner, found)) {
      return false;
    }
    if (!found) {
      SimpleSelector simple;
      bool element = false;
      if (!readSimple(simple, true, element, found)) {
        return false;
      }
      if (!found) {
        return fail("expected a simple selector in :not()");
      }
      inner.push_back(std::move(simple));
    }
    skipSpace();
    if (peek() != ')') {
      return fail("expected ) after the simple selector in :not()");
    }
    ++At;
    test = std::move(inner.front());
    test.Negated = true;
    return true;
  }

  bool readCompound(Compound& compound, bool& element) {
    element = false;
    bool found = false;
    if (!readTypeSelector(compound.Tests, found)) {
      return false;
    }
    for (;;) {
      SimpleSelector test;
      bool simple = false;
      if (!readSimple(test, false, element, simple)) {
        return false;
      }
      if (!simple) {
        break;
      }
      compound.Tests.push_back(std::move(test));
      if (element) {
        break;
      }
    }
    if (compound.Tests.empty()) {
      return fail("expected a selector");
    }
    return true;
  }

  bool readComplex(ComplexSelector& complex) {
    Combinator before = Combinator::Descendant;
    for (;;) {
      Compound compound;
      compound.Before = before;
      bool element = false;
      if (!readCompound(compound, element)) {
        return false;
      }
      complex.Parts.push_back(std::move(compound));
      const bool space = skipSpace();
      const int c = peek();
      if (c == kEnd || c == ',') {
        return true;
      }
      if (element) {
        return fail("a pseudo-element must end the selector");
      }
      if (c == '>' || c == '+' || c == '~') {
        before =
            c == '>' ? Combinator::Child : (c == '+' ? Combinator::Adjacent : Combinator::Sibling);
        ++At;
        skipSpace();
      } else if (space) {
        before = Combinator::Descendant;
      } else {
        return fail("unexpected character");
      }
    }
  }

  bool readGroup(Selector& selector) {
    skipSpace();
    for (;;) {
      ComplexSelector complex;
      if (!readComplex(complex)) {
        return false;
      }
      selector.Group.push_back(std::move(complex));
      if (peek() == kEnd) {
        return true;
      }
      ++At;  // ,
      skipSpace();
    }
  }
};

}  // namespace

base::Result<Selector> CompileSelector(std::string_view text) {
  Parser parser;
  parser.Text = text;
  Selector selector;
  if (!parser.readGroup(selector)) {
    return {{}, base::NewFailure(std::move(parser.Error))};
  }
  return {std::move(selector), std::nullopt};
}

}  // namespace html
