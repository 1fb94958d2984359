// Texts that come from a page, a server, the settings or the command line, made safe to write
// to a terminal: nothing in them can move the cursor, retitle the window, clear the screen or
// turn the order of the characters around.
#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` with its controls written as visible escapes, every other character as it is:
//   C0 controls (tab and line feed too) and DEL   \x1b  (the byte, two lower-case hex digits)
//   C1 controls, U+0080 to U+009F                 \u009b
//   bidirectional controls, U+202A to U+202E and
//   U+2066 to U+2069                              \u202e
//   a byte that is not part of valid UTF-8        \xff  (the byte as it is)
// A backslash stays as it is.
std::string TerminalText(std::string_view text);

// `json` (the output of a JSON writer, in UTF-8) with DEL, the C1 controls and the
// bidirectional controls above written as \u escapes, which JSON reads back as the same
// characters. JSON writers escape only the C0 controls.
std::string JsonWithoutControls(std::string_view json);

}  // namespace base
