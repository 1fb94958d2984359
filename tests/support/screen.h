// The main screen laid out headlessly with the program's own fonts and theme, the frame loop run
// without a window, and look-ups into the operation list they produced: input areas by click
// tracker, glyph runs, painted shapes.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "ravo/main/frame.h"
#include "ravo/main/theme.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/main_screen.h"
#include "support/fonts.h"
#include "toolkit/click.h"
#include "toolkit/font.h"
#include "toolkit/label.h"
#include "toolkit/ops.h"
#include "toolkit/theme.h"

namespace ravo::testing {

// The program's theme over its fonts, as run() builds it.
inline const toolkit::UiTheme& AppTheme() {
  static const toolkit::UiTheme theme = main::NewAppTheme(ProgramFonts());
  return theme;
}

struct Frame {
  toolkit::Ops Ops;
  int W = 0, H = 0;
  toolkit::Metric M;
};

// One frame of LayoutUI in a window of w × h px, as the frame loop calls it; with `describe`
// the elements also record their accessible nodes, as when a screen reader listens.
inline Frame Lay(utilities::AppState& s, float scale, int w, int h,
                 toolkit::InputState* in = nullptr, bool describe = false) {
  Frame f;
  f.W = w, f.H = h, f.M = {scale, scale};
  f.Ops.Describe = describe;
  toolkit::LayoutContext ctx{toolkit::Exact(w, h), f.M, base::Clock::now(), &f.Ops, in};
  utilities::LayoutUI(ctx, AppTheme(), s);
  return f;
}

// A window of 1000 × 1000 dp.
inline Frame LayDefault(utilities::AppState& s, float scale) {
  const int side = static_cast<int>(std::lround(1000 * scale));
  return Lay(s, scale, side, side);
}

// The frame loop without a window, at 1000 × 1000 px and 1 px per dp: each frame routes its
// input, runs the frame steps with the real layout and collects the input areas, as the window
// and run() do; fetches are recorded, not started.
struct HeadlessProgram {
  utilities::AppState State;
  toolkit::InputState In;
  toolkit::Ops Ops;
  std::vector<std::string> Started;  // fetches started, by office key
  main::FrameHooks Hooks;

  HeadlessProgram() {
    Hooks.RequestFrame = [] {};
    Hooks.StartFetch = [this](std::string_view key, std::string) { Started.emplace_back(key); };
    Hooks.Layout = [](toolkit::LayoutContext& ctx, utilities::AppState& s) {
      utilities::LayoutUI(ctx, AppTheme(), s);
    };
    In.FocusOrder = utilities::FocusOrder(AppTheme(), State);
    Frame({});
  }
  void Frame(const std::vector<toolkit::InputEvent>& input) {
    toolkit::Reset(Ops);
    toolkit::RouteFrameInput(In, input);
    toolkit::LayoutContext ctx{toolkit::Exact(1000, 1000), {1, 1}, base::Clock::now(), &Ops, &In};
    main::FrameSteps(State, ctx, Hooks);
    toolkit::CollectAreas(In, Ops);
  }
};

inline std::optional<toolkit::OpInputArea> Area(const toolkit::Ops& ops,
                                                const toolkit::ClickState& c) {
  for (const toolkit::Op& op : ops.List) {
    const auto* a = std::get_if<toolkit::OpInputArea>(&op);
    if (a && a->Target == &c) return *a;
  }
  return std::nullopt;
}

template <class T>
std::vector<T> All(const toolkit::Ops& ops) {
  std::vector<T> out;
  for (const toolkit::Op& op : ops.List)
    if (const auto* t = std::get_if<T>(&op)) out.push_back(*t);
  return out;
}

// Height of a label of `text` at `sizeSp` laid out alone within `maxW`.
inline int LabelHeight(const std::string& text, float sizeSp, int weight, int maxW,
                       const toolkit::Metric& m) {
  toolkit::Ops scratch;
  toolkit::LayoutContext ctx{{0, 0, maxW, 1 << 20}, m, {}, &scratch, nullptr};
  toolkit::LabelStyle l = toolkit::MakeLabel(AppTheme(), sizeSp, text);
  l.Font.Weight = weight;
  return toolkit::LayoutLabel(ctx, l).Height;
}

// One empty line at `sizePx`: the collection's first face's ascent, descent and gap, each
// rounded up to whole pixels.
inline int EmptyLine(int sizePx) {
  const toolkit::FaceMetrics m =
      toolkit::MetricsAt(AppTheme().Shaper->Faces.front().Face, static_cast<float>(sizePx));
  return static_cast<int>(std::ceil(m.Ascent) + std::ceil(m.Descent) + std::ceil(m.LineGap));
}

}  // namespace ravo::testing
