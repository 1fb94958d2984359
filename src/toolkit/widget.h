// A child element: a function that lays itself out in the context it is given (at the
// context's origin) and returns its size. Containers call their children one after another,
// then move what each painted with Translate.
#pragma once

#include <functional>

#include "toolkit/layout.h"

namespace toolkit {

using Widget = std::function<LayoutSize(LayoutContext&)>;

// The same context with other constraints.
inline LayoutContext WithConstraints(const LayoutContext& ctx, Constraints c) {
  LayoutContext child = ctx;
  child.C = c;
  return child;
}

// Lays `w` out at the current origin with constraints `c`.
inline LayoutSize LayoutChild(LayoutContext& ctx, const Widget& w, Constraints c) {
  LayoutContext child = WithConstraints(ctx, c);
  return w ? w(child) : LayoutSize{};
}

}  // namespace toolkit
