// Any bytes as a selector: compiling fails cleanly or yields a selector that queries a small
// page without harm.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/clock.h"
#include "html/document.h"
#include "html/selector.h"

namespace {

const html::Document& page() {
  static const html::Document& document =
      *html::Parse(
           "<!DOCTYPE html><html lang=en><body><div id=a class='x y'><p title='t-1'>one</p><p></p>"
           "<!-- c --><span>two<b>three</b></span></div><table><tr><td>1<td>2</table>"
           "<ul><li><li><li></ul><svg><g><text>s</text></g></svg></body></html>",
           base::Clock::now() + std::chrono::seconds(60))
           .Value.release();
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto compiled = html::CompileSelector(text);
  if (!compiled.Ok()) {
    if (compiled.Error->Text.empty()) {
      std::abort();
    }
    return 0;
  }
  const auto found = html::Query(page(), compiled.Value);
  for (html::Element e : found) {
    if (!html::Matches(e, compiled.Value)) {
      std::abort();
    }
  }
  return 0;
}
