#include "base/user_folders.h"

namespace base {

std::optional<std::filesystem::path> UserFolder(
    const UserFolderKind& kind, const std::function<const char*(const char*)>& lookup) {
  auto absolute = [&](const char* name) -> std::optional<std::filesystem::path> {
    const char* value = lookup(name);
    if (!value || !*value || !std::filesystem::path(value).is_absolute()) return std::nullopt;
    return std::filesystem::path(value);
  };
#if defined(_WIN32)
  return absolute(kind.OnWindows);
#else
  if (std::optional<std::filesystem::path> folder = absolute(kind.Variable)) return folder;
  std::optional<std::filesystem::path> home = absolute("HOME");
  if (home) *home /= kind.UnderHome;
  return home;
#endif
}

}  // namespace base
