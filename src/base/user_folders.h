// The folders that hold a user's files of a kind (settings, data), found from the environment:
// by the XDG base directory rule, or on Windows by the variable that names the known folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace base {

// A kind of the user's folders: the variable that names it, where it lies under the home
// folder when that variable does not, and the variable that names it on Windows.
struct UserFolderKind {
  const char* Variable;
  const char* UnderHome;
  const char* OnWindows;
};

inline constexpr UserFolderKind kConfigFolder{"XDG_CONFIG_HOME", ".config", "APPDATA"};
inline constexpr UserFolderKind kDataFolder{"XDG_DATA_HOME", ".local/share", "LOCALAPPDATA"};

// The folder of `kind` in the environment that `lookup` reads (null for an unset variable):
// the kind's variable when it holds an absolute path, else $HOME with UnderHome below it; none
// when HOME is unset, empty or relative too. On Windows the OnWindows variable, when absolute.
// Only absolute folders count: a relative one would name another folder for every folder that
// a program is started from.
std::optional<std::filesystem::path> UserFolder(
    const UserFolderKind& kind, const std::function<const char*(const char*)>& lookup);

}  // namespace base
