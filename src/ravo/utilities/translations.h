// The screen's texts in the interface languages, as the language table (languages.h) holds
// them. Look-ups never fail: an unknown language gives an empty table, a missing key the empty
// text.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ravo::utilities {

using LanguageTable = std::map<std::string, std::string, std::less<>>;

// language code → key → text; filled before main runs and never changed.
extern const std::map<std::string, LanguageTable, std::less<>> translations;

const LanguageTable& LanguageOf(std::string_view code);
const std::string& TextOf(const LanguageTable& table, std::string_view key);

}  // namespace ravo::utilities
