// Reading a small file that a setting names, through one descriptor: a pipe or a device put at
// the path (or a link to one) is refused at once instead of waited for, because the file is
// judged by the descriptor that is then read, not by a look at the path before it is opened.
#pragma once

#include <cstddef>
#include <string>

#include "base/failure.h"

namespace base {

// The whole of the regular file at `path`, at most `maxBytes` long. A failure's text ends a
// sentence that starts with the path: "cannot be read: No such file or directory", "is not a
// regular file", "is larger than 4 MiB" (`maxBytes` in whole MiB, or in bytes), "cannot be
// read: a read error".
Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes);

}  // namespace base
