// The settings file, offices.conf: the offices' host settings and the file of extra certificate
// authorities for a program that is started without them in its environment, from a desktop
// menu for one.
//
// The file holds NAME=VALUE lines with the settings' names (each office's host setting and
// RAVO_CA_FILE), blank lines and comment lines whose first character
// other than blanks is '#'. Blanks (spaces and tabs) around the name, the '=' and the value are
// dropped; a line may end in CR LF; a UTF-8 byte order mark at the start is skipped. The value
// is taken as it stands, without quotes. An unknown name, a name given twice, an empty or bad
// value or a line without '=' makes the whole file bad, and the failure names the file and the
// line. Values, names and paths from outside are echoed in the failure texts cut to a readable
// length and made safe for a terminal (ShownSettingText).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace ravo::utilities {

// Looks a setting up by name: its value, or null when it is not set.
using SettingLookup = std::function<const char*(const char*)>;

// The settings of a file, by name.
using FileSettings = std::map<std::string, std::string>;

// A settings file larger than this is refused unread: a few settings take a few hundred bytes.
inline constexpr size_t kMaxSettingsFileBytes = size_t{64} << 10;

// A text from outside (a value, a name, a path) as the settings' failure texts echo it: cut to
// base::kShownTextBytes with an ellipsis, then with its controls written as visible escapes
// (base::TerminalText).
std::string ShownSettingText(std::string_view text);

// Where the settings file is, from the environment that `lookup` reads: ravo/offices.conf in
// the user's settings folder (base::kConfigFolder), $XDG_CONFIG_HOME or $HOME/.config, on
// Windows %APPDATA%; none without one.
std::optional<std::string> SettingsFilePath(const SettingLookup& lookup);

// The text of the settings file at `path`, or none when there is no such file. Fails, naming the
// path, when something is there that cannot be read: a directory, a device, no permission, a
// file larger than kMaxSettingsFileBytes (which is not read).
base::Result<std::optional<std::string>> ReadSettingsFile(const std::string& path);

// The settings that `text`, the contents of the file `fileName`, holds. Every value is good for
// its setting (BadSettingText). The failure's text reads "FILE:LINE: what is wrong", the file
// name as ShownSettingText shows it.
base::Result<FileSettings> ParseSettingsFile(std::string_view text, std::string_view fileName);

}  // namespace ravo::utilities
