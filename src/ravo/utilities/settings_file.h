// The settings file, offices.conf: the offices' host settings for a program that is started
// without them in its environment, from a desktop menu for one.
//
// The file holds NAME=VALUE lines with the host settings' names (RAVO_TADEK_HOST,
// RAVO_KWADRAT_HOST, RAVO_SUPERSAM_HOST), blank lines and comment lines whose first character
// other than blanks is '#'. Blanks (spaces and tabs) around the name, the '=' and the value are
// dropped; a line may end in CR LF; a UTF-8 byte order mark at the start is skipped. The value
// is taken as it stands, without quotes. An unknown name, a name given twice, an empty or bad
// value or a line without '=' makes the whole file bad, and the failure names the file and the
// line.
#pragma once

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

// Where the settings file is, from the environment that `lookup` reads:
// $XDG_CONFIG_HOME/ravo/offices.conf, with $HOME/.config in place of an XDG_CONFIG_HOME that is
// unset, empty or relative (the XDG base directory rule); none when HOME is unset, empty or
// relative too. On Windows: %APPDATA%\ravo\offices.conf, none without an absolute APPDATA.
std::optional<std::string> SettingsFilePath(const SettingLookup& lookup);

// The text of the settings file at `path`, or none when there is no such file. Fails, naming the
// path, when something is there that cannot be read: a directory, a device, no permission.
base::Result<std::optional<std::string>> ReadSettingsFile(const std::string& path);

// The settings that `text`, the contents of the file `fileName`, holds. Every value is a valid
// host with an optional port. The failure's text reads "FILE:LINE: what is wrong".
base::Result<FileSettings> ParseSettingsFile(std::string_view text, std::string_view fileName);

}  // namespace ravo::utilities
