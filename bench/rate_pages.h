// Office rate pages made up like real ones, at any size: head with styles and scripts,
// navigation, news paragraphs with links, and the rate table in the middle. The wanted code
// (GBP) is the table's last row, so every walk visits every row. For the page benchmarks and for
// the loopback page server of the ratio script.
#pragma once

#include <cstddef>
#include <string>

#include "ravo/fetching_data/pages.h"

namespace ravo::bench {

// A page of at least `bytes` bytes in the office's layout, with a rate table of `rows` rows.
std::string MakeRatePage(fetching_data::Office office, size_t bytes, int rows);

}  // namespace ravo::bench
