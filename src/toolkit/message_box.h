// A message box for what ends the program, shown by SDL in a window of its own: a program
// started from a desktop menu has no terminal to read its standard error.
#pragma once

#include <string_view>

namespace toolkit {

// Shows `text` in an error box titled `title` with one button, and returns when the person
// closes it; true then. Returns false at once, having shown nothing, when no display can show
// it: neither DISPLAY nor WAYLAND_DISPLAY names one (on systems that use them), the program's
// own connection to its X display is broken, or SDL finds no way to show a box. Any thread.
bool ShowErrorBox(std::string_view title, std::string_view text);

}  // namespace toolkit
