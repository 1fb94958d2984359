// The program's logger: fatal messages only, one line each on the standard error stream, and
// the same text in a message box when a display can show one.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace ravo::main {

// `text` with every line made safe for a terminal (base::TerminalText): a host setting, a
// display's name or a path in it can move no cursor and retitle no window. The line breaks of
// the program's own texts stay.
std::string ShownText(std::string_view text);

// Characters on a line of the message box: SDL's box is as wide as its longest line, and one
// wider than the screen would hide the end of its text and its button.
inline constexpr size_t kBoxLineChars = 100;

// ShownText with every line longer than kBoxLineChars characters broken after the last blank
// that keeps it within them, or at the limit when there is none.
std::string BoxText(std::string_view text);

// "YYYY/MM/DD HH:MM:SS text", the text as ShownText gives it, with a line end added when it
// lacks one.
std::string FormatLogLine(const std::tm& local, std::string_view text);

// Writes the line for the current local time, shows the text in a message box titled "Ravo"
// until it is closed (toolkit::ShowErrorBox: not when no display can show it), then ends the
// process with exit status 1.
[[noreturn]] void Fatal(std::string_view text);

// The argument with which the program, started again by Fatal, serves the box and nothing else.
inline constexpr std::string_view kErrorBoxArgument = "--error-box";
// That process (toolkit::ServeErrorBox): where no box of the system's can be shown, the box is a
// window drawn with the program's own fonts.
[[noreturn]] void ServeFatalBox();

}  // namespace ravo::main
