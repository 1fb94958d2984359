#include "ravo/utilities/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/clip.h"
#include "base/terminal_text.h"
#include "base/user_folders.h"
#include "ravo/utilities/ca_file.h"
#include "ravo/utilities/offices.h"

namespace ravo::utilities {
namespace {

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Cannot be npos, since a character other than a blank was found above.
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool KnownSetting(std::string_view name) {
  if (name == kCaFileSetting || name == kRecordSetting) return true;
  for (const OfficeFacts& o : kOffices)
    if (o.HostSetting == name) return true;
  return false;
}

std::string KnownSettings() {
  std::string names;
  for (const OfficeFacts& o : kOffices) names.append(o.HostSetting).append(", ");
  names.resize(names.size() - 2);
  return names.append(", ").append(kCaFileSetting).append(" and ").append(kRecordSetting);
}

std::string CannotRead(const std::string& path, const std::string& reason) {
  return ShownSettingText(path) + ": cannot read the settings file: " + reason;
}

}  // namespace

// Cut first and escaped after: the other way round, the cut could fall in the middle of an escape.
std::string ShownSettingText(std::string_view text) {
  return base::TerminalText(base::Clipped(text));
}

std::optional<std::string> SettingsFilePath(const SettingLookup& lookup) {
  const std::optional<std::filesystem::path> folder = base::UserFolder(base::kConfigFolder, lookup);
  if (!folder) return std::nullopt;
  return (*folder / "ravo" / "offices.conf").string();
}

base::Result<std::optional<std::string>> ReadSettingsFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // No such file, or a file where a folder on its way should be: there is no settings file.
  if (status.type() == std::filesystem::file_type::not_found || error == std::errc::not_a_directory)
    return {std::nullopt, std::nullopt};
  // Comes after the test for a missing file, because `error` can be set for that as well. What is
  // left, such as a folder that may not be searched, is reported and not taken for a missing file.
  if (error) return {{}, base::NewFailure(CannotRead(path, error.message()))};
  if (std::filesystem::is_directory(status))
    return {{}, base::NewFailure(CannotRead(path, "it is a directory"))};
  // A device or a pipe could be endless or never answer.
  if (!std::filesystem::is_regular_file(status))
    return {{}, base::NewFailure(CannotRead(path, "it is not a regular file"))};
  const std::string tooLarge =
      "it is larger than " + std::to_string(kMaxSettingsFileBytes >> 10) + " KiB";
  // Refuses a large file before any of it is read; the count of the bytes really read is checked
  // again below.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {{}, base::NewFailure(CannotRead(path, error.message()))};
  if (size > kMaxSettingsFileBytes) return {{}, base::NewFailure(CannotRead(path, tooLarge))};
  // Binary mode leaves the line ends as they are; ParseSettingsFile takes off the '\r' itself.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return {{}, base::NewFailure(CannotRead(path, std::generic_category().message(errno)))};
  // Up to one byte over the limit, whatever the size said: the file may grow meanwhile, and a
  // file of the kernel's may say 0 and go on.
  std::string text;
  char buffer[4096];
  size_t got = 0;
  // Goes on at exactly the limit, since only another read can tell the end of the file from more
  // data. That read may add up to a whole buffer, which the size test below then refuses.
  while (text.size() <= kMaxSettingsFileBytes &&
         (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, got);
  // fread returns 0 both at the end and on an error, so the stream has to be asked, and before
  // fclose makes it invalid.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return {{}, base::NewFailure(CannotRead(path, "a read error"))};
  if (text.size() > kMaxSettingsFileBytes)
    return {{}, base::NewFailure(CannotRead(path, tooLarge))};
  return {std::move(text), std::nullopt};
}

base::Result<FileSettings> ParseSettingsFile(std::string_view text, std::string_view fileName) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  FileSettings settings;
  std::map<std::string, size_t> lineOf;  // where each setting was given
  size_t number = 0;
  while (!text.empty()) {
    // Blank lines and comments count too, so the number in a message is the one that an editor
    // shows.
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Needed for files with "\r\n" line ends: Trimmed takes off only spaces and tabs, so the '\r'
    // would stay at the end of the value.
    if (line.ends_with('\r')) line.remove_suffix(1);

    auto fail = [&](const std::string& what) -> base::Result<FileSettings> {
      return {{},
              base::NewFailure(ShownSettingText(fileName) + ":" + std::to_string(number) + ": " +
                               what)};
    };
    line = Trimmed(line);
    // A '#' starts a comment only at the front of a line; after a value it belongs to the value.
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so a value may hold more of them: "RAVO_CA_FILE = /a=b.pem"
    // gives "/a=b.pem".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return fail("expected NAME=VALUE, a comment starting with # or a blank line");
    const std::string name(Trimmed(line.substr(0, equals)));
    const std::string value(Trimmed(line.substr(equals + 1)));
    // Has to come before the other checks: they put the name into their messages unescaped, and
    // BadSettingText takes any name but the certificate file's for a host setting.
    if (!KnownSetting(name)) {
      return fail("unknown setting \"" + ShownSettingText(name) + "\" (the settings are " +
                  KnownSettings() + ")");
    }
    // A repeat is an error even with the same value, so the order of lines never decides which one
    // counts.
    if (const auto given = lineOf.find(name); given != lineOf.end())
      return fail(name + " is given twice, first on line " + std::to_string(given->second));
    if (value.empty())
      return fail(name + " has no value (leave the line out for the built-in placeholder)");
    if (const std::optional<std::string> bad = BadSettingText(name, value)) return fail(*bad);
    lineOf[name] = number;
    settings[name] = value;
  }
  return {std::move(settings), std::nullopt};
}

}  // namespace ravo::utilities
