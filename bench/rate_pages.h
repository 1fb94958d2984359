// Office rate pages made up like real ones, at any size: head with styles and scripts,
// navigation, news paragraphs with links, and the rate table in the middle, written by the
// page generator of the office's layout (tools/pages). The wanted code (GBP) is the table's last
// row, so every walk visits every row. For the page benchmarks and for the loopback page server
// of the ratio script.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravo::bench {

// A page of at least `bytes` bytes in the layout of the office with the key `office` (an office
// of the office table; the first office for any other key), with a rate table of `rows` rows.
std::string MakeRatePage(std::string_view office, size_t bytes, int rows);

}  // namespace ravo::bench
