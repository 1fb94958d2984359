#include "ravo/utilities/ca_file.h"

#include <filesystem>

#include "base/regular_file.h"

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

base::Result<std::string> ReadCaFile(const std::string& path) {
  if (!std::filesystem::path(path).is_absolute())
    return {{}, base::NewFailure("is not an absolute path")};
  base::Result<std::string> read = base::ReadRegularFile(path, kMaxCaFileBytes);
  if (!read.Ok()) return read;
  if (!HoldsPemCertificate(read.Value))
    return {{}, base::NewFailure("holds no PEM certificate (\"-----BEGIN CERTIFICATE-----\")")};
  return read;
}

std::optional<std::string> CaFileProblem(const std::string& path) {
  base::Result<std::string> read = ReadCaFile(path);
  if (read.Ok()) return std::nullopt;
  return std::move(read.Error->Text);
}

}  // namespace ravo::utilities
