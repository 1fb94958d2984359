#include "base/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#include <cstdio>
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace base {
namespace {

Failure CannotRead(int error) {
  return NewFailure("cannot be read: " + std::generic_category().message(error));
}

std::string LargerThan(size_t maxBytes) {
  if (maxBytes % (size_t{1} << 20) == 0)
    return "is larger than " + std::to_string(maxBytes >> 20) + " MiB";
  return "is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

#if defined(_WIN32)

// No pipe or device stands at a path of an ordinary folder there: the look before the open
// serves.
Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return {{}, NewFailure("cannot be read: " + error.message())};
  if (!std::filesystem::is_regular_file(status)) return {{}, NewFailure("is not a regular file")};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {{}, CannotRead(errno)};
  std::string text(maxBytes + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return {{}, NewFailure("cannot be read: a read error")};
  if (text.size() > maxBytes) return {{}, NewFailure(LargerThan(maxBytes))};
  return {std::move(text), std::nullopt};
}

#else

Result<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
  // Without waiting: opening a pipe for reading would wait for a writer, a terminal may wait
  // for its line.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {{}, CannotRead(errno)};
  struct FdCloser {
    int Fd;
    ~FdCloser() { close(Fd); }
  } closer{fd};
  struct stat info {};
  if (fstat(fd, &info) != 0) return {{}, CannotRead(errno)};
  if (!S_ISREG(info.st_mode)) return {{}, NewFailure("is not a regular file")};
  if (static_cast<unsigned long long>(info.st_size) > maxBytes)
    return {{}, NewFailure(LargerThan(maxBytes))};
  // A regular file reads the same with O_NONBLOCK. It is read up to one byte past its size, and
  // on while it grows, up to one byte past the limit: a file that grew after fstat is caught.
  std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, NewFailure("cannot be read: a read error")};
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (got == text.size() && text.size() <= maxBytes)
      text.resize(std::min(text.size() * 2, maxBytes + 1));
  }
  if (got > maxBytes) return {{}, NewFailure(LargerThan(maxBytes))};
  text.resize(got);
  return {std::move(text), std::nullopt};
}

#endif

}  // namespace base
