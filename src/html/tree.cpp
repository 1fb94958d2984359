#include "html/tree.h"
#include "base/ascii.h"
#include "html/text.h"

#include <cstring>
#include <utility>

namespace html {

std::string_view ElementName(Element element) {
  const GumboElement& e = element->v.element;
  std::string_view name;
  if (e.tag != GUMBO_TAG_UNKNOWN)
    name = gumbo_normalized_tagname(e.tag);
  else if (e.original_tag.data != nullptr)
    // An unknown tag keeps its name only in the start tag's text, which the parse points at:
    // the source, or a rebuilt name (document.cpp). gumbo lower-cases the tag while tokenizing
    // but not there.
    name = NameInStartTag({e.original_tag.data, e.original_tag.length});
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG)
    if (const char* svg = SvgName(name)) return svg;
  return name;
}

const char* SvgName(std::string_view name) {
  const GumboStringPiece piece{name.data(), name.size()};
  return gumbo_normalize_svg_tagname(&piece);
}

std::string_view NameInStartTag(std::string_view tag) {
  if (tag.size() < 2 || tag[0] != '<') return {};
  tag.remove_prefix(1);
  const size_t end = tag.find_first_of(std::string_view("\t\n\f\r />"));
  return tag.substr(0, end);
}

const char* AttributeValue(Element element, std::string_view name) {
  const GumboVector& attributes = element->v.element.attributes;
  for (unsigned i = 0; i < attributes.length; ++i) {
    const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
    if (base::EqualsIgnoringAsciiCase(attribute->name, name)) return attribute->value;
  }
  return nullptr;
}

std::string TextOf(const GumboNode* node) {
  std::string text;
  if (node == nullptr) return text;
  for (const GumboNode* at = node; at != nullptr; at = NextInside(at, node))
    if (IsText(at)) text.append(at->v.text.text);
  return text;
}

std::optional<std::string> Text(std::span<const Element> elements, size_t limit) {
  std::string text;
  // Where the text of a listed element begins and ends in `text`.
  struct Piece {
    size_t Begin;
    size_t End;
  };
  std::vector<Piece> pieces;
  std::vector<std::pair<Element, size_t>> open;  // listed elements entered, innermost last
  size_t i = 0;
  while (i < elements.size()) {
    // One walk over the subtree of elements[i] appends its text. The elements after it in the
    // list that the walk enters, in list order, lie inside it: their texts are pieces of the
    // text just appended, noted on the way and appended after it.
    const Element top = elements[i++];
    if (top == nullptr) continue;
    pieces.clear();
    open.clear();
    // A listed element's piece ends where the walk leaves the element.
    auto close = [&](const GumboNode* node) {
      while (!open.empty() && open.back().first == node) {
        pieces[open.back().second].End = text.size();
        open.pop_back();
      }
    };
    for (const GumboNode* node = top; node != nullptr; node = NextInside(node, top, close)) {
      while (i < elements.size() && elements[i] == node) {
        open.emplace_back(node, pieces.size());
        pieces.push_back({text.size(), text.size()});
        ++i;
      }
      if (IsText(node)) {
        const std::string_view piece = node->v.text.text;
        if (piece.size() > limit - text.size()) return std::nullopt;
        text.append(piece);
      }
    }
    size_t more = 0;
    for (const Piece& piece : pieces) {
      more += piece.End - piece.Begin;
      if (more > limit - text.size()) return std::nullopt;
    }
    text.reserve(text.size() + more);
    for (const Piece& piece : pieces) text.append(text, piece.Begin, piece.End - piece.Begin);
  }
  return text;
}

std::vector<Element> Cells(Element row, size_t limit) {
  std::vector<Element> cells;
  if (row == nullptr) return cells;
  for (const GumboNode* at = NextInside(row, row); at != nullptr && cells.size() < limit;
       at = NextInside(at, row))
    if (at->type == GUMBO_NODE_ELEMENT && at->v.element.tag == GUMBO_TAG_TD) cells.push_back(at);
  return cells;
}

}  // namespace html
