#include <chrono>

#include "fuzzing/checks.h"
#include "html/document.h"
#include "html/selector.h"

namespace ravo::testing {
namespace {

// Small, but with what selectors can tell apart: ids, classes with odd spacing, dashed and
// language attributes, siblings of one type and of several, empty elements, comments, unknown
// tags, nested tables, a template, links and form controls in every state, and foreign content
// with mixed-case and namespaced names.
const html::Document& SamplePage() {
  static const html::Document& document =
      *html::Parse(
           "<!DOCTYPE html><html lang=en-GB><head><title>t</title>"
           "<meta http-equiv=content-language content=pl></head><body>"
           "<div id=a class='x y'><p title='t-1'>one</p><p></p><!-- c --><span>two<b>three</b>"
           "<b lang=pl> </b><i></i></span></div>"
           "<table class=\"kursy_walut\tmain\"><thead><tr><th>h</th></tr></thead><tbody>"
           "<tr><td>1<td>EUR<td><table id=AutoNumber2><tr><td><b>1 USD</b></table><td>4<td>5"
           "</tbody><tfoot><tr><td>f</tfoot></table>"
           "<div><table class=\"mceItemTable cellPadding=4 width=90%\"><tr><td>"
           "<span style=\"FONT-SIZE: medium\">GBP</span><td>1<td>2<td>3</table></div>"
           "<ul><li><li class=x><li><x-item data-v=\"a b\">u</x-item><li></ul>"
           "<template><p>in template</p><input type=radio name=r checked></template>"
           "<a href=x>a</a><form id=f><input type=CheckBox checked><input type=radio name=r "
           "checked><input type=radio name=r checked xml:lang=en><fieldset disabled><legend>"
           "<button>b</button></legend><select><optgroup disabled><option>o</optgroup><option "
           "selected>p</select></fieldset></form><input type=radio name=r checked form=f>"
           "<svg viewBox='0 0 1 1'><g><text xml:lang=fr>s</text></g><clipPath/><a xlink:href=y/>"
           "<foreignObject><p lang=de>d</p></foreignObject></svg>"
           "</body></html>",
           base::Clock::now() + std::chrono::seconds(60))
           .Value.release();
  return document;
}

}  // namespace

std::string CheckQuery(const html::Document& page, const html::Selector& selector) {
  const std::vector<html::Element> found = html::Query(page, selector);
  // One walk in document order: each element is listed exactly when it matches on its own.
  size_t next = 0;
  const GumboNode* root = html::Root(page);
  for (const GumboNode* at = html::NextInside(root, root); at != nullptr;
       at = html::NextInside(at, root)) {
    if (!html::IsElement(at)) continue;
    const bool listed = next < found.size() && found[next] == at;
    if (listed) ++next;
    if (html::Matches(at, selector) != listed) {
      const std::string name(html::ElementName(at));
      return listed ? "query lists a <" + name + "> that does not match"
                    : "query misses a matching <" + name + ">";
    }
  }
  if (next != found.size()) return "query lists an element twice or out of document order";
  // Within a memory limit a query lists the same, or nothing at all.
  for (size_t limit : {size_t{0}, size_t{64}, found.size() * 64, size_t{1} << 20}) {
    const auto limited = html::Query(root, selector, limit);
    if (limited && *limited != found)
      return "query within " + std::to_string(limit) + " bytes lists other elements";
  }
  return {};
}

std::string CheckSelector(std::string_view text) {
  const auto compiled = html::CompileSelector(text);
  if (!compiled.Ok())
    return compiled.Error->Text.empty() ? "compile failure without a text" : std::string();
  return CheckQuery(SamplePage(), compiled.Value);
}

}  // namespace ravo::testing
