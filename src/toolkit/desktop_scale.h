// The scale that the desktop asks windows to draw at (px per dp), as other toolkits follow it:
// the X resource Xft.dpi (dpi / 96), else GDK_SCALE (a whole factor), else the DPI that the
// display reports (dpi / 96), else 1. A value that is not a number or lies outside a sensible
// range counts as missing, and the next source decides.
#pragma once

#include <optional>
#include <string_view>

namespace toolkit {

struct ScaleSources {
  std::string_view XResources;     // the X resource database's text ("Xft.dpi:\t144\n"), or empty
  const char* GdkScale = nullptr;  // GDK_SCALE, or null
  std::optional<float> Dpi;        // the display's DPI, when it reports one
};

// Sensible scales lie within [0.5, 8].
std::optional<float> ScaleOfDpi(float dpi);
// The scale of the last "Xft.dpi" entry of the database, when it is a sensible number.
std::optional<float> XftDpiScale(std::string_view resources);
// A whole factor of 1 to 8, written as plain decimal digits.
std::optional<float> GdkScale(const char* value);

float DesktopScale(const ScaleSources& sources);

}  // namespace toolkit
