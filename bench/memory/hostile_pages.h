// Hostile office pages for the memory measurements: an office's page with a valid rate table
// (bench/rate_pages.h), followed by filler of one shape up to a given size, or the table itself
// grown or nested to that size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ravo::bench {

// The currency whose row every page's table holds (the generator's last row).
inline constexpr std::string_view kHostileCurrency = "GBP";

// The filler shapes, in the order the report lists them:
//   p-x, attributes, comments, bogus-comments, nested-tables, deep-svg, controls, text
//            the office's small page with one unit repeated after its table ("<p>x", a tag with
//            26 attributes, "<!---->", "<!>", "<table><tr><td>", "<g>" inside an <svg>, a
//            control character, plain text);
//   rate-rows            the office's own table grown long, its wanted row last, so every
//                        reader walks every row: the ordinary large page that must still be read;
//   nested-rate-tables   the office's own table nested in its first row's code cell, again and
//                        again: every row holds the rest of the page.
const std::vector<std::string_view>& HostileShapes();

// The page of `office` (an office key) in `shape`, of at most about `bytes` bytes (never more
// than `bytes` for the filler shapes); "small" is the office's small page alone, whatever
// `bytes`. An unknown shape gives the small page.
std::string HostilePage(std::string_view office, std::string_view shape, size_t bytes);

}  // namespace ravo::bench
