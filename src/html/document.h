// A parsed HTML page: gumbo's tree and the memory that holds it.
#pragma once

#include <gumbo.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "html/arena.h"
#include "ravo/utilities/deadline.h"
#include "ravo/utilities/failure.h"

namespace html {

struct Document {
  std::string Source;  // the bytes that gumbo read; the tree's original-text pieces point here
  Arena Memory;        // every node, text and attribute of the tree
  GumboOutput* Output = nullptr;
  std::deque<std::string> Names;  // names of unknown elements rebuilt after the parse
};

// Parses `bytes` by the HTML standard's parsing algorithm, reading them as UTF-8. Bytes that are
// not valid UTF-8 stay as they are in the texts and attribute values of the tree; so do the
// controls and noncharacters that gumbo would replace (utf8.h), as the current standard keeps
// them. Malformed
// markup is repaired, never a failure; the parse fails only when it is still running at
// `deadline` (gumbo's time grows with the square of the nesting depth) or memory runs out.
ravo::Result<std::unique_ptr<Document>> Parse(std::string_view bytes,
                                              ravo::Clock::time_point deadline);

// The document node, the starting point of a query over the whole page.
inline const GumboNode* Root(const Document& document) {
  return document.Output->document;
}

}  // namespace html
