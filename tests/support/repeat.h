// Builds large hostile pages for the parsing tests: one piece of markup many times over.
#pragma once

#include <string>
#include <string_view>

namespace ravo::testing {

inline std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

}  // namespace ravo::testing
