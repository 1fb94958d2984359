// Files that the build puts beside the program (its modules, its message catalogs), found from
// the program's own file, never from a search path or the environment: what is used is what was
// installed with the program, and a build tree works as an installation does.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/failure.h"

namespace base {

// `relative` from the folder that holds the running program's file, made plain. Fails, with the
// system's reason as its text, when the program's file cannot be told.
Result<std::filesystem::path> BesideProgram(std::string_view relative);

}  // namespace base
