// One cell of a table row, for tests of the page's cells.
#pragma once

#include <cstddef>
#include <vector>

#include "html/tree.h"

namespace ravo::testing {

// Cell `k` of `row`, counted from 0 as html::Cells counts them, or null when the row has fewer.
inline html::Element Cell(html::Element row, size_t k) {
  const std::vector<html::Element> cells = html::Cells(row, k + 1);
  return k < cells.size() ? cells[k] : nullptr;
}

}  // namespace ravo::testing
