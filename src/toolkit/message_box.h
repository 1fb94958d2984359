// A message box for what ends the program: a program started from a desktop menu has no terminal
// to read its standard error.
//
// On Linux the box is a process of its own, the program started again with an argument that
// makes it serve the box (ServeErrorBox): the program that fails may have threads and a display
// connection in any state, and the box needs neither. The box process ends with its parent,
// whatever ends that (a signal included), and takes along whatever it started for the box
// (zenity, which SDL's Wayland driver runs). It shows SDL's box where SDL can show one, else a
// window of its own, drawn by the toolkit. Elsewhere SDL's box is shown in the process itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/theme.h"

namespace toolkit {

// How the box process is started: the program (on Linux "/proc/self/exe", the program itself)
// and its argument vector, its name first, with the arguments that make it call ServeErrorBox.
struct BoxProgram {
  std::string Path;
  std::vector<std::string> Argv;
};

// Shows `text` in an error box titled `title` with one button, and returns when the person
// closes it; true then. Returns false at once, having shown nothing, when no display can show
// it: neither DISPLAY nor WAYLAND_DISPLAY names one (on systems that use them), none of them
// answered the program (DisplayUnreachable), or the program's own connection to its X display is
// broken; and false when the box process could show no box. Any thread.
bool ShowErrorBox(std::string_view title, std::string_view text, const BoxProgram& program);

// What the box process is told on its standard input, and reads back: the parent's process id,
// the title and the text.
struct BoxRequest {
  long Parent = 0;
  std::string Title, Text;
};
std::string EncodeBoxRequest(const BoxRequest& r);
// None when `bytes` is not a whole request.
std::optional<BoxRequest> DecodeBoxRequest(std::string_view bytes);

// The box process: reads its request from standard input and shows it in SDL's box, or where
// that cannot be shown, in a window of its own drawn with the theme that `makeTheme` makes then
// (none: SDL's box only). Ends the process: status 0 once the person closed the box, 1 when none
// could be shown, also when the parent has ended.
[[noreturn]] void ServeErrorBox(const std::function<std::optional<UiTheme>()>& makeTheme);

}  // namespace toolkit
