/*
 * Parses XML in a single scan with a stack of open elements, and answers questions about an
 * element by walking up its ancestors. ReadXml appends an element when its start tag ends and
 * records the top of the stack as its parent, so parents precede their children. PathOf and
 * NamespaceOf follow those Parent indexes until -1. The first error stops the scan, and Elements
 * then holds what was read so far.
 */
#include "resources/xml_elements.h"

#include <cctype>

namespace ravo::testing {
namespace {

bool IsSpace(char c) {
  // The cast is required: std::isspace is undefined for negative values other than EOF, which a
  // plain char can hold.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
// The colon counts, so a prefixed name is kept whole, prefix included.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
         c == ':';
}

void SkipSpace(std::string_view xml, size_t& at) {
  while (at < xml.size() && IsSpace(xml[at])) ++at;
}

std::string ReadName(std::string_view xml, size_t& at) {
  const size_t from = at;
  while (at < xml.size() && IsNameChar(xml[at])) ++at;
  return std::string(xml.substr(from, at - from));
}

}  // namespace

XmlDocument ReadXml(std::string_view xml) {
  XmlDocument doc;
  // Indexes rather than pointers, since doc.Elements reallocates as it grows.
  std::vector<int> open;
  size_t at = 0;
  const auto fail = [&](const std::string& why) {
    doc.Error = "at offset " + std::to_string(at) + ": " + why;
    return doc;
  };
  while (at < xml.size()) {
    if (xml[at] != '<') {
      const size_t next = xml.find('<', at);
      // Without another '<' `next` is npos, and substr cuts the length to what is left.
      const std::string_view text = xml.substr(at, next - at);
      // Text arrives in pieces around children and comments: <a>x<b/>y</a> gives `a` the text
      // "xy".
      if (!open.empty())
        doc.Elements[open.back()].Text += text;
      else if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
        return fail("text outside the root element");
      at = next == std::string_view::npos ? xml.size() : next;
      continue;
    }
    const std::string_view rest = xml.substr(at);
    if (rest.starts_with("<!--") || rest.starts_with("<?")) {
      const std::string_view end = rest.starts_with("<!--") ? "-->" : "?>";
      const size_t close = xml.find(end, at);
      if (close == std::string_view::npos) return fail("unterminated comment or declaration");
      at = close + end.size();
      continue;
    }
    if (rest.starts_with("</")) {
      at += 2;
      const std::string name = ReadName(xml, at);
      SkipSpace(xml, at);
      if (at >= xml.size() || xml[at] != '>') return fail("bad end tag");
      if (open.empty() || doc.Elements[open.back()].Name != name)
        return fail("end tag </" + name + "> does not close the open element");
      open.pop_back();
      ++at;
      continue;
    }
    ++at;
    XmlElement element;
    element.Name = ReadName(xml, at);
    if (element.Name.empty()) return fail("bad start tag");
    // An empty stack with elements already stored means that the root has been closed.
    if (open.empty() && !doc.Elements.empty()) return fail("a second root element");
    element.Parent = open.empty() ? -1 : open.back();
    for (;;) {
      SkipSpace(xml, at);
      if (at >= xml.size()) return fail("unterminated start tag");
      if (xml[at] == '>' || xml.substr(at).starts_with("/>")) break;
      const std::string attribute = ReadName(xml, at);
      SkipSpace(xml, at);
      if (attribute.empty() || at >= xml.size() || xml[at] != '=') return fail("bad attribute");
      ++at;
      SkipSpace(xml, at);
      if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) return fail("unquoted value");
      // Searches for the same quote that opened the value, so the other kind may occur inside it.
      const size_t close = xml.find(xml[at], at + 1);
      if (close == std::string_view::npos) return fail("unterminated attribute value");
      // emplace keeps the first value and returns false for a repeated name.
      if (!element.Attributes.emplace(attribute, xml.substr(at + 1, close - at - 1)).second)
        return fail("attribute " + attribute + " given twice");
      at = close + 1;
    }
    doc.Elements.push_back(std::move(element));
    if (xml[at] == '>') {
      open.push_back(int(doc.Elements.size()) - 1);
      ++at;
    } else {
      at += 2;  // "/>": the element is empty
    }
  }
  if (!open.empty()) return fail("<" + doc.Elements[open.back()].Name + "> is never closed");
  if (doc.Elements.empty()) return fail("no root element");
  return doc;
}

std::string PathOf(const XmlDocument& doc, int element) {
  // Prepends each ancestor's name: from `security` to "trustInfo/security", then
  // "assembly/trustInfo/security".
  std::string path = doc.Elements[element].Name;
  for (int e = doc.Elements[element].Parent; e >= 0; e = doc.Elements[e].Parent)
    path = doc.Elements[e].Name + "/" + path;
  return path;
}

std::string NamespaceOf(const XmlDocument& doc, int element) {
  // Starts at the element itself, so its own xmlns wins over an inherited one.
  for (int e = element; e >= 0; e = doc.Elements[e].Parent) {
    const auto it = doc.Elements[e].Attributes.find("xmlns");
    if (it != doc.Elements[e].Attributes.end()) return it->second;
  }
  return "";
}

}  // namespace ravo::testing
