#include "ravo/utilities/ca_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ravo::utilities {
namespace {

// Whether `text` holds a PEM block of a certificate: "-----BEGIN CERTIFICATE-----", or the
// TRUSTED and X509 labels that the TLS library reads as well.
bool HoldsPemCertificate(std::string_view text) {
  constexpr std::string_view kBegin = "-----BEGIN ";
  for (size_t at = text.find(kBegin); at != std::string_view::npos;
       at = text.find(kBegin, at + 1)) {
    const std::string_view rest = text.substr(at + kBegin.size());
    const size_t end = rest.find("-----");
    if (end == std::string_view::npos) return false;
    const std::string_view label = rest.substr(0, end);
    if (label == "CERTIFICATE" || label == "TRUSTED CERTIFICATE" || label == "X509 CERTIFICATE")
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> CaFileProblem(const std::string& path) {
  if (!std::filesystem::path(path).is_absolute()) return "is not an absolute path";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) return "cannot be read: " + error.message();
  // A device or a pipe could be endless or never answer.
  if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return "cannot be read: " + error.message();
  if (size > kMaxCaFileBytes)
    return "is larger than " + std::to_string(kMaxCaFileBytes >> 20) + " MiB";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "cannot be read: " + std::generic_category().message(errno);
  // As long as its size said: the TLS library reads the file itself, this only looks for a
  // certificate in it.
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::string("cannot be read: a read error");
  if (!HoldsPemCertificate(text))
    return std::string("holds no PEM certificate (\"-----BEGIN CERTIFICATE-----\")");
  return std::nullopt;
}

}  // namespace ravo::utilities
