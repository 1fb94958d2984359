/*
 * Keeps each language's texts together with two function pointers, one that picks the button's
 * click tracker out of an AppState and one that paints the flag. The rows are constants and hold
 * no state: a click lands in the AppState handed to Button. Other code walks the rows through
 * kLanguages, as the screen does to lay out the buttons, or finds one through LanguageByCode.
 */
#include "ravo/utilities/languages.h"

#include "ravo/utilities/app_state.h"
#include "ravo/utilities/flags.h"

namespace ravo::utilities {

namespace {

// The title is the product's name in every language.
constexpr LanguageFacts kRows[] = {
    {
        .Code = "EN",
        .NameInEnglish = "English",
        .Button = ClickTracker<&AppState::EnButton>,
        .PaintFlag = PaintEnglishFlag,
        .Texts =
            {
                .Title = "Ravo",
                .LanguageLabel = "Language",
                .Subtitle = "Exchange rates from local currency exchange offices",
                .BuyLabel = "Buy",
                .SellLabel = "Sell",
                .ErrorPrefix = "Error",
                .LanguageName = "English",
                .CurrencyLabel = "Currency",
                .OfficesLabel = "Exchange offices",
            },
    },
    {
        .Code = "PL",
        .NameInEnglish = "Polish",
        .Button = ClickTracker<&AppState::PlButton>,
        .PaintFlag = PaintPolishFlag,
        .Texts =
            {
                .Title = "Ravo",
                .LanguageLabel = "Język",
                .Subtitle = "Kursy wymiany walut od lokalnych kantorów",
                .BuyLabel = "Kupno",
                .SellLabel = "Sprzedaż",
                .ErrorPrefix = "Błąd",
                .LanguageName = "Polski",
                .CurrencyLabel = "Waluta",
                .OfficesLabel = "Kantory",
            },
    },
    {
        .Code = "DE",
        .NameInEnglish = "German",
        .Button = ClickTracker<&AppState::DeButton>,
        .PaintFlag = PaintGermanFlag,
        .Texts =
            {
                .Title = "Ravo",
                .LanguageLabel = "Sprache",
                .Subtitle = "Die Wechselkurse der örtlichen Wechselstuben an",
                .BuyLabel = "Kaufen",
                .SellLabel = "Verkaufen",
                .ErrorPrefix = "Fehler",
                .LanguageName = "Deutsch",
                .CurrencyLabel = "Währung",
                .OfficesLabel = "Wechselstuben",
            },
    },
};

}  // namespace

// Constant-initialized, so code that runs during another file's static initialization already
// finds the rows here.
constinit const std::span<const LanguageFacts> kLanguages(kRows);

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free. Case counts: "PL" gives the second row, "pl" gives null.
const LanguageFacts* LanguageByCode(std::string_view code) {
  for (const LanguageFacts& l : kLanguages)
    if (l.Code == code) return &l;
  return nullptr;
}

}  // namespace ravo::utilities
