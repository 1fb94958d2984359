#include "ravo/utilities/translations.h"

namespace ravo::utilities {

const std::map<std::string, LanguageTable, std::less<>> translations = {
    {"EN",
     {
         {"title", "Ravo"},
         {"languageLabel", "Language"},
         {"subtitle", "Exchange rates from local currency exchange offices"},
         {"buyLabel", "Buy"},
         {"sellLabel", "Sell"},
         {"errorPrefix", "Error"},
     }},
    {"PL",
     {
         {"title", "Ravo"},
         {"languageLabel", "Język"},
         {"subtitle", "Kursy wymiany walut od lokalnych kantorów"},
         {"buyLabel", "Kupno"},
         {"sellLabel", "Sprzedaż"},
         {"errorPrefix", "Błąd"},
     }},
    {"DE",
     {
         {"title", "Ravo"},
         {"languageLabel", "Sprache"},
         {"subtitle", "Die Wechselkurse der örtlichen Wechselstuben an"},
         {"buyLabel", "Kaufen"},
         {"sellLabel", "Verkaufen"},
         {"errorPrefix", "Fehler"},
     }},
};

const LanguageTable& LanguageOf(std::string_view code) {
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
