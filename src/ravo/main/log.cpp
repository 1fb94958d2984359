#include "ravo/main/log.h"

#include <cstdio>
#include <cstdlib>

#include "base/terminal_text.h"
#include "base/utf8.h"
#include "ravo/main/fonts.h"
#include "ravo/main/theme.h"
#include "toolkit/message_box.h"

namespace ravo::main {

std::string ShownText(std::string_view text) {
  std::string shown;
  for (;;) {
    const size_t end = text.find('\n');
    shown += base::TerminalText(text.substr(0, end));
    if (end == std::string_view::npos) return shown;
    shown += '\n';
    text.remove_prefix(end + 1);
  }
}

std::string BoxText(std::string_view text) {
  const std::string shown = ShownText(text);
  std::string box;
  size_t lineStart = 0;  // where the current line starts in `box`
  size_t chars = 0;      // characters on it
  size_t blank = 0;      // just past its last blank, 0 for none
  for (const char c : shown) {
    if (c == '\n') {
      box += c;
      lineStart = box.size(), chars = 0, blank = 0;
      continue;
    }
    // A UTF-8 continuation byte adds no character.
    const bool starts = !base::IsUtf8Continuation(c);
    if (starts && chars == kBoxLineChars) {
      // Break after the last blank, moving the word begun since to the next line; or here.
      const size_t at = blank > lineStart ? blank : box.size();
      box.insert(at, 1, '\n');
      lineStart = at + 1;
      chars = 0;
      for (size_t i = lineStart; i < box.size(); ++i) chars += !base::IsUtf8Continuation(box[i]);
      blank = 0;
    }
    box += c;
    chars += starts;
    if (c == ' ') blank = box.size();
  }
  return box;
}

std::string FormatLogLine(const std::tm& local, std::string_view text) {
  char stamp[80];  // room for any int the fields may hold
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string line(stamp);
  line.append(ShownText(text));
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  return line;
}

void Fatal(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);  // the Windows CRT's form: destination first
#else
  localtime_r(&now, &local);
#endif
  const std::string line = FormatLogLine(local, text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // The line comes first: it is all there is when no box can be shown.
  toolkit::ShowErrorBox("Ravo", BoxText(text),
                        {"/proc/self/exe", {"ravo", std::string(kErrorBoxArgument)}});
  // Other threads (fetch tasks, the window) may still run: leave without running destructors.
  std::_Exit(1);
}

void ServeFatalBox() {
  toolkit::ServeErrorBox([]() -> std::optional<toolkit::UiTheme> {
    base::Result<toolkit::FontCollection> faces = loadFontCollection();
    if (!faces.Ok()) return std::nullopt;
    return NewAppTheme(std::move(faces.Value));
  });
}

}  // namespace ravo::main
