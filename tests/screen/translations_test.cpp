// The translations as the language table fills them: every language under its code, every text
// under its key, and look-ups that never fail.
#include <gtest/gtest.h>

#include "ravo/utilities/languages.h"
#include "ravo/utilities/translations.h"

namespace ravo::utilities {
namespace {

TEST(Translations, HoldEveryLanguageOfTheTableWithEveryTextUnderItsKey) {
  ASSERT_EQ(translations.size(), kLanguages.size());
  for (const LanguageFacts& language : kLanguages)
    EXPECT_EQ(LanguageOf(language.Code).size(), 9u) << language.Code;
  const struct {
    const char* Code;
    const char* Key;
    const char* Want;
  } cases[] = {
      {"EN", "title", "Ravo"},
      {"PL", "title", "Ravo"},
      {"DE", "title", "Ravo"},
      {"EN", "languageLabel", "Language"},
      {"PL", "languageLabel", "Język"},
      {"DE", "languageLabel", "Sprache"},
      {"PL", "subtitle", "Kursy wymiany walut od lokalnych kantorów"},
      {"DE", "buyLabel", "Kaufen"},
      {"PL", "sellLabel", "Sprzedaż"},
      {"DE", "errorPrefix", "Fehler"},
      {"EN", "languageName", "English"},
      {"PL", "languageName", "Polski"},
      {"DE", "languageName", "Deutsch"},
      {"PL", "currencyLabel", "Waluta"},
      {"DE", "officesLabel", "Wechselstuben"},
      {"FR", "title", ""},
      {"en", "title", ""},
      {"EN", "noSuchKey", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextOf(LanguageOf(c.Code), c.Key), c.Want) << c.Code << " " << c.Key;
}

}  // namespace
}  // namespace ravo::utilities
