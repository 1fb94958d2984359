// The message boxes that programs show on a test's X display: found by title among the dialog
// windows (_NET_WM_WINDOW_TYPE_DIALOG), so that a program's main window of the same title is
// passed over, and read as far as their pixels tell.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/window_kit.h"

namespace ravo::testing {

// The first mapped top-level dialog window titled `title`, waiting up to `timeout`.
std::optional<WindowInfo> FindDialog(const Xvfb& x, const std::string& title,
                                     std::chrono::milliseconds timeout);

// What a box shows as text, from its capture: the lines of writing from the top down (runs of
// rows with pixels far brighter than the box's background, its corner pixel), the last being
// its button's label, and how wide the widest line is.
struct Writing {
  int Lines = 0;
  int WidestLine = 0;  // px from its first inked column to its last
};
Writing WritingOf(const Capture& c);

// The processes whose environment holds `entry` ("NAME=value") and whose command line holds
// `word`: a test gives the program a mark of its own, which the box processes that it starts
// (ravo --error-box, SDL's fork of it, zenity) inherit, and counts them.
int ProcessesWith(const std::string& entry, const std::string& word);
// The box processes of a program started with `mark`.
inline int BoxProcesses(const std::string& mark) {
  return ProcessesWith(mark, "--error-box") + ProcessesWith(mark, "zenity");
}

// A settings folder for XDG_CONFIG_HOME whose offices.conf gives the first office a host setting
// that is no host name, so that the program fails at start and shows its box; and a mark of the
// folder for the program's environment, by which BoxProcesses counts its box processes.
// devkit::RemoveTree(Dir) removes it.
struct FailingSettings {
  std::string Dir;
  std::string Mark;  // "RAVO_TEST_MARK=" and the folder
};
FailingSettings MakeFailingSettings(const std::string& prefix);

// A folder for PATH that holds no zenity: SDL's Wayland driver then has no box to show.
inline constexpr const char* kPathWithoutZenity = "PATH=/nonexistent";

}  // namespace ravo::testing
