#include "base/beside_program.h"

#include <system_error>

namespace base {

Result<std::filesystem::path> BesideProgram(std::string_view relative) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {{}, NewFailure(error.message())};
  return {(self.parent_path() / relative).lexically_normal(), std::nullopt};
}

}  // namespace base
