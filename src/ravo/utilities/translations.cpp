/*
 * Turns the language table into nested maps once, before main, and serves the texts by reference.
 * A look-up takes two steps, LanguageOf for a language's table and TextOf for a text in it, so a
 * miss in the first carries through to the second.
 */
#include "ravo/utilities/translations.h"

#include "ravo/utilities/languages.h"

namespace ravo::utilities {

// Built from the language table before main runs: every language's texts under their keys.
const std::map<std::string, LanguageTable, std::less<>> translations = [] {
  std::map<std::string, LanguageTable, std::less<>> all;
  for (const LanguageFacts& language : kLanguages) {
    const LanguageTexts& t = language.Texts;
    // If two rows had the same code, the later one would replace the earlier.
    all[std::string(language.Code)] = {
        {"title", std::string(t.Title)},
        {"languageLabel", std::string(t.LanguageLabel)},
        {"subtitle", std::string(t.Subtitle)},
        {"buyLabel", std::string(t.BuyLabel)},
        {"sellLabel", std::string(t.SellLabel)},
        {"errorPrefix", std::string(t.ErrorPrefix)},
        {"languageName", std::string(t.LanguageName)},
        {"currencyLabel", std::string(t.CurrencyLabel)},
        {"officesLabel", std::string(t.OfficesLabel)},
    };
  }
  return all;
}();

const LanguageTable& LanguageOf(std::string_view code) {
  // Static, so that the reference handed out stays valid after the return.
  static const LanguageTable empty;
  const auto it = translations.find(code);
  return it == translations.end() ? empty : it->second;
}

const std::string& TextOf(const LanguageTable& table, std::string_view key) {
  static const std::string empty;
  const auto it = table.find(key);
  return it == table.end() ? empty : it->second;
}

}  // namespace ravo::utilities
