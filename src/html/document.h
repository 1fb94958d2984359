// A parsed HTML page: gumbo's tree and the memory that holds it.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string>

#include "base/deadline.h"
#include "base/failure.h"
#include "html/arena.h"

namespace html {

// The memory that the document of one page may take: the copy of the page that gumbo reads and
// every node, text and attribute of its tree. A rate page of about 100 KB takes a few megabytes
// and a 5 MB page of rate tables about 100 MB, but a page of nothing but tiny elements takes up
// to about 90 bytes for each of its bytes, and attributes or comments not much less: without a
// limit a page just under the body cap would take well over a gigabyte. With it, reading one
// page stays within about 256 MB in all. A page whose document would be larger fails to parse,
// with a text that names the limit.
inline constexpr size_t kMaxDocumentBytes = size_t{192} << 20;

// Counts the documents that the process holds (DocumentsHeld); a member of every Document.
struct DocumentTally {
  DocumentTally();
  ~DocumentTally();
  DocumentTally(const DocumentTally&) = delete;
  DocumentTally& operator=(const DocumentTally&) = delete;
};

struct Document {
  DocumentTally Tally;
  std::string Source;  // the bytes that gumbo read; the tree's original-text pieces point here
  Arena Memory;        // every node, text and attribute of the tree, and rebuilt names
  GumboOutput* Output = nullptr;
  size_t MemoryLimit = kMaxDocumentBytes;  // what it was parsed with (see Parse)
};

// Parses `bytes` by the HTML standard's parsing algorithm, reading them as UTF-8. Bytes that are
// not valid UTF-8 stay as they are in the texts and attribute values of the tree; so do the
// controls and noncharacters that gumbo would replace (utf8.h), as the current standard keeps
// them. Malformed markup is repaired, never a failure; the parse fails only when it is still
// running at `deadline` (gumbo's time grows with the square of the nesting depth), when the
// document would take more than `memoryLimit` bytes, or when memory runs out. The document
// keeps `bytes` as its source when they need no rewriting, so a caller that has no further use
// for its page moves it in and the page is held once.
base::Result<std::unique_ptr<Document>> Parse(std::string bytes, base::Clock::time_point deadline,
                                              size_t memoryLimit = kMaxDocumentBytes);

// How many documents the process holds now, and the most it has held at once since it started.
// The memory limit is one document's: a program that reads pages side by side reads one at a
// time (the office readers do), so that the limit holds for the whole process.
size_t DocumentsHeld();
size_t MostDocumentsHeld();

// "memory limit of 192 MiB": how failure texts name a memory limit. A parse stopped by it fails
// with this text followed by " reached while parsing the page".
std::string MemoryLimitText(size_t memoryLimit);

// What the document leaves of its memory limit, for the texts that a walk over it builds.
inline size_t MemoryLeft(const Document& document) {
  return document.Memory.Limit - document.Memory.Bytes;
}

// The document node, the starting point of a query over the whole page.
inline const GumboNode* Root(const Document& document) {
  return document.Output->document;
}

}  // namespace html
