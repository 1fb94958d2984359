#include "html/document.h"

#include <csetjmp>
#include <deque>
#include <string>

#include "html/tree.h"
#include "html/utf8.h"

namespace html {

namespace {

// Runs gumbo with an arena that may longjmp back here (see arena.cpp). Nothing in this frame
// needs a destructor, and nothing that is read after the jump is changed after setjmp.
GumboOutput* runGumbo(Arena* arena, const GumboOptions* options, const char* data, size_t size,
                      ArenaStop* why) {
  std::jmp_buf escape;
  arena->Escape = &escape;
  const int stopped = setjmp(escape);  // NOLINT(cert-err52-cpp): only C frames lie between
  if (stopped != 0) {
    *why = static_cast<ArenaStop>(stopped);
    return nullptr;
  }
  GumboOutput* output = gumbo_parse_with_options(options, data, size);
  arena->Escape = nullptr;
  return output;
}

// The name of an unknown element, rebuilt when its start tag holds escapes (utf8.h) or NUL
// bytes, which the tokenizer turns into U+FFFD in a tag name: `original_tag`, from which
// ElementName reads such names, then points at "<name>" with the name as the standard has it.
void rebuildName(GumboElement& element, std::deque<std::string>& names) {
  const std::string_view name =
      NameInStartTag({element.original_tag.data, element.original_tag.length});
  if (name.find_first_of(std::string_view("\xF4\0", 2)) == std::string_view::npos) {
    return;
  }
  std::string restored(name);
  restored.resize(RestoreEscapes(restored.data(), restored.size()));
  std::string& rebuilt = names.emplace_back("<");
  for (char c : restored) {
    if (c == '\0') {
      rebuilt += "\uFFFD";
    } else {
      rebuilt += c;
    }
  }
  rebuilt += '>';
  element.original_tag = {rebuilt.data(), rebuilt.size()};
}

// After the parse: turns the escapes back in every text, attribute, comment and doctype string
// of the tree when the source was escaped, and rebuilds the names of unknown elements that
// need it. Iterative: the tree may be as deep as the page is long. Template contents are
// walked like any other children.
void finishTree(GumboNode* root, bool escaped, std::deque<std::string>& names) {
  if (escaped) {
    const GumboDocument& doctype = root->v.document;
    for (const char* text : {doctype.name, doctype.public_identifier, doctype.system_identifier}) {
      if (text != nullptr) {
        RestoreEscapes(const_cast<char*>(text));
      }
    }
  }
  GumboNode* node = root;
  while (node != nullptr) {
    const GumboVector* children = nullptr;
    switch (node->type) {
      case GUMBO_NODE_DOCUMENT:
        children = &node->v.document.children;
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        children = &node->v.element.children;
        if (node->v.element.tag == GUMBO_TAG_UNKNOWN) {
          rebuildName(node->v.element, names);
        }
        if (!escaped) {
          break;
        }
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
          auto* attribute = static_cast<GumboAttribute*>(attributes.data[i]);
          // Both strings were built in the arena by gumbo; restoring only ever shortens them.
          RestoreEscapes(const_cast<char*>(attribute->name));
          RestoreEscapes(const_cast<char*>(attribute->value));
        }
        break;
      }
      default:
        if (escaped) {
          RestoreEscapes(const_cast<char*>(node->v.text.text));
        }
        break;
    }
    if (children != nullptr && children->length > 0) {
      node = static_cast<GumboNode*>(children->data[0]);
      continue;
    }
    // Next sibling, or the next sibling of the nearest ancestor that has one.
    while (node != nullptr && node != root) {
      GumboNode* parent = node->parent;
      const GumboVector& siblings = parent->type == GUMBO_NODE_DOCUMENT
                                        ? parent->v.document.children
                                        : parent->v.element.children;
      const size_t next = node->index_within_parent + 1;
      if (next < siblings.length) {
        node = static_cast<GumboNode*>(siblings.data[next]);
        break;
      }
      node = parent;
    }
    if (node == root) {
      break;
    }
  }
}

}  // namespace

ravo::Result<std::unique_ptr<Document>> Parse(std::string_view bytes,
                                              ravo::Clock::time_point deadline) {
  auto document = std::make_unique<Document>();
  const bool escaped = EscapeForParser(bytes, document->Source);
  if (!escaped) {
    document->Source.assign(bytes);
  }

  GumboOptions options = kGumboDefaultOptions;
  options.allocator = ArenaAllocate;
  options.deallocator = ArenaFree;
  options.userdata = &document->Memory;
  // Parse errors are never read, and recording them copies the open-element stack for each one,
  // which on deeply nested pages costs memory with the square of the depth.
  options.max_errors = 0;
  document->Memory.Deadline = deadline;

  ArenaStop why = ArenaStop::None;
  document->Output =
      runGumbo(&document->Memory, &options, document->Source.data(), document->Source.size(), &why);
  if (document->Output == nullptr) {
    return {nullptr,
            ravo::NewFailure(why == ArenaStop::TimeUp ? "time limit reached while parsing the page"
                                                      : "out of memory while parsing the page")};
  }
  if (escaped || document->Source.find('\0') != std::string::npos) {
    finishTree(document->Output->document, escaped, document->Names);
  }
  return {std::move(document), std::nullopt};
}

}  // namespace html
