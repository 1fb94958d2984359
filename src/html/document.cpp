#include "html/document.h"

#include <atomic>
#include <csetjmp>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "html/tree.h"
#include "html/utf8.h"

namespace html {

namespace {

// Runs gumbo with an arena that may longjmp back here (see arena.cpp). Nothing in this frame
// needs a destructor, and nothing that is read after the jump is changed after setjmp.
GumboOutput* RunGumbo(Arena* arena, const GumboOptions* options, const char* data, size_t size,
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
// The rebuilt name lives in the arena; false when the arena's limit leaves no room for it.
bool RebuildName(GumboElement& element, Arena& arena) {
  const std::string_view name =
      NameInStartTag({element.original_tag.data, element.original_tag.length});
  if (name.find_first_of(std::string_view("\xF4\0", 2)) == std::string_view::npos) return true;
  // Restoring never lengthens the name; each NUL becomes the three bytes of U+FFFD.
  auto* rebuilt = static_cast<char*>(ArenaTryAllocate(arena, 3 * name.size() + 2));
  if (rebuilt == nullptr) return false;
  std::string restored(name);
  restored.resize(RestoreEscapes(restored.data(), restored.size()));
  size_t length = 0;
  rebuilt[length++] = '<';
  for (char c : restored) {
    if (c == '\0')
      for (char b : std::string_view("\uFFFD")) rebuilt[length++] = b;
    else
      rebuilt[length++] = c;
  }
  rebuilt[length++] = '>';
  element.original_tag = {rebuilt, length};
  return true;
}

// After the parse: turns the escapes back in every text, attribute, comment and doctype string
// of the tree when the source was escaped, and rebuilds the names of unknown elements that
// need it. The walk enters template contents, whose strings were escaped like any others.
// False when the rebuilt names pass the arena's limit.
bool FinishTree(GumboNode* root, bool escaped, Arena& arena) {
  if (escaped) {
    const GumboDocument& doctype = root->v.document;
    for (const char* text : {doctype.name, doctype.public_identifier, doctype.system_identifier})
      if (text != nullptr) RestoreEscapes(const_cast<char*>(text));
  }
  for (const GumboNode* at = root; at != nullptr; at = NextInside(at, root, Contents::Enter)) {
    // The tree is still the parse's own: nothing has been handed out to read it.
    auto* node = const_cast<GumboNode*>(at);
    switch (node->type) {
      case GUMBO_NODE_DOCUMENT:
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        if (node->v.element.tag == GUMBO_TAG_UNKNOWN && !RebuildName(node->v.element, arena))
          return false;
        if (!escaped) break;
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
        if (escaped) RestoreEscapes(const_cast<char*>(node->v.text.text));
        break;
    }
  }
  return true;
}

}  // namespace

namespace {
std::atomic<size_t> held{0};
std::atomic<size_t> mostHeld{0};
}  // namespace

DocumentTally::DocumentTally() {
  const size_t now = held.fetch_add(1) + 1;
  size_t most = mostHeld.load();
  while (now > most && !mostHeld.compare_exchange_weak(most, now)) {
  }
}

DocumentTally::~DocumentTally() {
  held.fetch_sub(1);
}

size_t DocumentsHeld() {
  return held.load();
}

size_t MostDocumentsHeld() {
  return mostHeld.load();
}

std::string MemoryLimitText(size_t memoryLimit) {
  constexpr size_t kMiB = size_t{1} << 20;
  const std::string limit = memoryLimit % kMiB == 0 ? std::to_string(memoryLimit / kMiB) + " MiB"
                                                    : std::to_string(memoryLimit) + " bytes";
  return "memory limit of " + limit;
}

base::Result<std::unique_ptr<Document>> Parse(std::string bytes, base::Clock::time_point deadline,
                                              size_t memoryLimit) {
  auto document = std::make_unique<Document>();
  document->MemoryLimit = memoryLimit;
  auto overLimit = [memoryLimit] {
    return base::Result<std::unique_ptr<Document>>{
        nullptr,
        base::NewFailure(MemoryLimitText(memoryLimit) + " reached while parsing the page")};
  };
  // The source counts against the limit like the tree, and the page is given up as soon as its
  // escaped copy exists: only one of the two is held while gumbo runs.
  const Escaping escaping = EscapeForParser(bytes, document->Source, memoryLimit);
  if (escaping == Escaping::TooLong) return overLimit();
  if (escaping == Escaping::None) document->Source = std::move(bytes);
  bytes = std::string();
  if (document->Source.size() > memoryLimit) return overLimit();
  const bool escaped = escaping == Escaping::Done;

  GumboOptions options = kGumboDefaultOptions;
  options.allocator = ArenaAllocate;
  options.deallocator = ArenaFree;
  options.userdata = &document->Memory;
  // Parse errors are never read, and recording them copies the open-element stack for each one,
  // which on deeply nested pages costs memory with the square of the depth.
  options.max_errors = 0;
  document->Memory.Deadline = deadline;
  document->Memory.Limit = memoryLimit - document->Source.size();

  ArenaStop why = ArenaStop::None;
  document->Output =
      RunGumbo(&document->Memory, &options, document->Source.data(), document->Source.size(), &why);
  if (document->Output == nullptr) {
    switch (why) {
      case ArenaStop::TimeUp:
        return {nullptr, base::NewFailure("time limit reached while parsing the page")};
      case ArenaStop::OverLimit:
        return overLimit();
      default:
        return {nullptr, base::NewFailure("out of memory while parsing the page")};
    }
  }
  if ((escaped || document->Source.find('\0') != std::string::npos) &&
      !FinishTree(document->Output->document, escaped, document->Memory))
    return overLimit();
  return {std::move(document), std::nullopt};
}

}  // namespace html
