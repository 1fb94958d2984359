// The interface languages, one row each: the code, the button and its flag, and the screen's
// texts in that language. The frame loop's clicks, the language buttons and the translations
// all come from this table.
#pragma once

#include <span>
#include <string_view>

namespace toolkit {
struct ClickState;
struct Ops;
}  // namespace toolkit

namespace ravo::utilities {

struct AppState;

// The screen's texts in one language, under the keys of the translations (translations.h).
struct LanguageTexts {
  std::string_view Title;          // "title"
  std::string_view LanguageLabel;  // "languageLabel"
  std::string_view Subtitle;       // "subtitle"
  std::string_view BuyLabel;       // "buyLabel"
  std::string_view SellLabel;      // "sellLabel"
  std::string_view ErrorPrefix;    // "errorPrefix"
  // Told to a screen reader, shown by no screen element: the language's own name (the name of its
  // button while the flag is painted over the code), and the names of the currency and office
  // groups and of the rate panel.
  std::string_view LanguageName;   // "languageName"
  std::string_view CurrencyLabel;  // "currencyLabel"
  std::string_view OfficesLabel;   // "officesLabel"
};

struct LanguageFacts {
  std::string_view Code;                        // what Language holds; also its button's text
  std::string_view NameInEnglish;               // as the documents, in English, name it
  toolkit::ClickState& (*Button)(AppState& s);  // its button's click tracker in the state
  // Paints its flag over its button, of w × h px at the origin, while it is the language.
  void (*PaintFlag)(toolkit::Ops& ops, int w, int h);
  LanguageTexts Texts;
};

// The languages, one row each: their order is that of the language buttons and of the click
// polling.
extern const std::span<const LanguageFacts> kLanguages;

// The language with this code (byte for byte), or none.
const LanguageFacts* LanguageByCode(std::string_view code);

}  // namespace ravo::utilities
