// The RAVO_CA_FILE setting: a PEM file of certificate authorities that both programs trust
// besides the system's, for an office whose certificate a private authority signs. It is
// checked at start, as the hosts are, so that a wrong path stops the start with a message
// instead of failing every fetch with a TLS error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace ravo::utilities {

inline constexpr std::string_view kCaFileSetting = "RAVO_CA_FILE";

// A file of authorities larger than this is refused: the system's whole bundle takes some
// 200 KiB.
inline constexpr size_t kMaxCaFileBytes = size_t{4} << 20;

// The bytes of `path` as the file of extra authorities, read once through one descriptor
// (base::ReadRegularFile), or what is wrong with it as the end of a sentence that starts with
// the path ("is not an absolute path"). It must be an absolute path (a relative one would name
// another file in every folder the program is started from) of a regular file that can be read,
// of at most kMaxCaFileBytes, that holds a PEM certificate. These bytes, not the path, are what
// the HTTP client is handed: a file checked and then swapped for a pipe is never read again.
base::Result<std::string> ReadCaFile(const std::string& path);

// What is wrong with `path` as the file of extra authorities (ReadCaFile's failure text), or
// none when it will serve.
std::optional<std::string> CaFileProblem(const std::string& path);

}  // namespace ravo::utilities
