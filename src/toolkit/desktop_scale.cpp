/*
 * Chooses the interface scale from up to three sources in a fixed order: the X resources' Xft.dpi,
 * then the GDK scale, then a measured or reported dpi value. A source that is absent, malformed or
 * outside 0.5 to 8 yields nothing, and DesktopScale passes on to the next, ending at 1.
 */
#include "toolkit/desktop_scale.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace toolkit {

namespace {

constexpr float kMinScale = 0.5f, kMaxScale = 8;

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::optional<float> ScaleOfDpi(float dpi) {
  const float scale = dpi / 96;
  // Takes 144 dpi as 1.5 and refuses 40. The finite check is needed because a NaN, which
  // from_chars can parse, would pass both comparisons.
  if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale) return std::nullopt;
  return scale;
}

std::optional<float> XftDpiScale(std::string_view resources) {
  std::optional<std::string_view> value;
  while (!resources.empty()) {
    const size_t end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && Trim(line.substr(0, colon)) == "Xft.dpi")
      value = Trim(line.substr(colon + 1));  // a later entry for the name replaces an earlier
  }
  // Only the last entry counts, so an empty or bad one hides a good one before it.
  if (!value || value->empty()) return std::nullopt;
  float dpi = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), dpi);
  // The number must fill the whole value: "96dpi" is refused, not read as 96.
  if (error != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return ScaleOfDpi(dpi);
}

// Takes whole factors only: "2" gives 2, while "1.5" fails because parsing stops at the point.
std::optional<float> GdkScale(const char* value) {
  if (!value) return std::nullopt;
  const std::string_view text(value);
  int factor = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), factor);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (factor < kMinScale || factor > kMaxScale) return std::nullopt;
  return static_cast<float>(factor);
}

float DesktopScale(const ScaleSources& sources) {
  if (const std::optional<float> s = XftDpiScale(sources.XResources)) return *s;
  if (const std::optional<float> s = GdkScale(sources.GdkScale)) return *s;
  if (sources.Dpi) {
    if (const std::optional<float> s = ScaleOfDpi(*sources.Dpi)) return *s;
  }
  return 1;
}

}  // namespace toolkit
