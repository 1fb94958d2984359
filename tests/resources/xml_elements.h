// A small reader for plain XML documents such as an application manifest: elements with their
// attributes and text, in document order. It skips the XML declaration, comments and processing
// instructions, and leaves entity references as written (a manifest has none).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::testing {

struct XmlElement {
  std::string Name;
  int Parent = -1;  // index of the enclosing element; -1 for the root
  std::map<std::string, std::string> Attributes;
  std::string Text;  // the element's own character data, its children's left out
};

struct XmlDocument {
  std::vector<XmlElement> Elements;
  std::string Error;  // empty when the document is well formed as far as this reader looks
};

XmlDocument ReadXml(std::string_view xml);

// The element's path from the root, names joined by "/": "assembly/trustInfo/security".
std::string PathOf(const XmlDocument& doc, int element);
// The default namespace in force at the element: the nearest xmlns attribute on it or above it.
std::string NamespaceOf(const XmlDocument& doc, int element);

}  // namespace ravo::testing
