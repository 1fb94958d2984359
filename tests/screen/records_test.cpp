/*
 * Pins down the plain data that the screen is built on: the starting values of AppState, the
 * sharing of entries through CantorVault, the translation tables and the palette. The state and
 * vault tests follow values and ownership, while the translation and colour tests compare whole
 * tables entry by entry. The palette is reached through member pointers and offsets, so its layout
 * is checked along with its values.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include <memory>

#include "base/clock.h"
#include "ravo/utilities/app_state.h"
#include "ravo/utilities/colors.h"
#include "ravo/utilities/translations.h"

namespace ravo::utilities {
namespace {

TEST(AppState, StartsWithEnglishEuroAndNothingSelected) {
  AppState s;
  // ASSERT ends the test here if there is no vault, since the next line dereferences it.
  ASSERT_NE(s.Vault, nullptr);
  EXPECT_EQ(s.Vault->LastEntry, nullptr);
  EXPECT_EQ(s.Language, "EN");
  EXPECT_EQ(s.Currency, "EUR");
  EXPECT_EQ(s.SelectedCantor, "");
  EXPECT_FALSE(s.IsLoading.load());
  // A default time point is the clock's epoch and stands for a time that has not been set yet.
  EXPECT_EQ(s.LastInvalidation, base::Clock::time_point{});
  EXPECT_EQ(s.IsLoadingStart, base::Clock::time_point{});
  EXPECT_EQ(s.LastFrameTime, base::Clock::time_point{});
  EXPECT_EQ(s.GradientOffset, 0.0f);
  // A fresh tracker has no clicks waiting, no focus and no presses, so the first frame cannot act
  // on input that did not happen.
  for (const toolkit::ClickState* c :
       {&s.EnButton, &s.PlButton, &s.DeButton, &s.EurButton, &s.UsdButton, &s.GbpButton,
        &s.TadekButton, &s.KwadratButton, &s.SupersamButton}) {
    EXPECT_EQ(c->PendingClicks, 0);
    EXPECT_FALSE(c->Focused);
    EXPECT_TRUE(c->Presses.empty());
  }
}

TEST(CantorVault, ReplacingReleasesTheOldEntryOnceTheLastReaderLetsGo) {
  CantorVault v;
  // Entries are const and shared: a new outcome replaces the pointer and leaves the old entry
  // unchanged, so a reader that copied the pointer keeps a consistent set of rates.
  v.LastEntry = std::make_shared<const CantorEntry>(CantorEntry{"https://a", {"1", "2"}, ""});
  std::weak_ptr<const CantorEntry> first = v.LastEntry;
  std::shared_ptr<const CantorEntry> shown = v.LastEntry;  // a frame that shows it

  // The vault gives up its reference, but `shown` still holds one, so the first entry lives on
  // with its rates intact.
  v.LastEntry = std::make_shared<const CantorEntry>(CantorEntry{"https://b", {}, "boom"});
  EXPECT_FALSE(first.expired()) << "the frame still holds the old entry";
  EXPECT_EQ(shown->Rate.BuyRate, "1");
  // This drops the last owner, which destroys the entry at once.
  shown.reset();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(v.LastEntry->Error, "boom");
}

TEST(Translations, LookUpNeverFails) {
  struct Case {
    const char* Lang;
    const char* Key;
    const char* Want;
  };
  // Codes and keys must match exactly, so "en" finds nothing although "EN" exists. An unknown
  // language or key gives an empty text instead of an error, which lets callers use the result
  // unchecked.
  const Case cases[] = {
      {"EN", "title", "Ravo"},
      {"PL", "title", "Ravo"},
      {"DE", "title", "Ravo"},
      {"EN", "subtitle", "Exchange rates from local currency exchange offices"},
      {"PL", "subtitle", "Kursy wymiany walut od lokalnych kantorów"},
      {"DE", "subtitle", "Die Wechselkurse der örtlichen Wechselstuben an"},
      {"EN", "languageLabel", "Language"},
      {"PL", "languageLabel", "Język"},
      {"DE", "languageLabel", "Sprache"},
      {"EN", "buyLabel", "Buy"},
      {"PL", "sellLabel", "Sprzedaż"},
      {"DE", "sellLabel", "Verkaufen"},
      {"EN", "errorPrefix", "Error"},
      {"PL", "errorPrefix", "Błąd"},
      {"DE", "errorPrefix", "Fehler"},
      {"FR", "title", ""},
      {"en", "title", ""},
      {"", "subtitle", ""},
      {"EN", "nope", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(LanguageOf(c.Lang), c.Key), c.Want) << c.Lang << "/" << c.Key;
  }
  EXPECT_TRUE(LanguageOf("FR").empty());
  EXPECT_EQ(translations.size(), 3u);
  // The size is counted in bytes of UTF-8, so it also shows that the text was not stored in
  // another encoding.
  const std::string& pl = TextOf(LanguageOf("PL"), "subtitle");
  EXPECT_EQ(pl.size(), 42u);  // 41 characters, "ó" takes two bytes
}

TEST(AppColors, HoldTheSixteenColoursInOrder) {
  // One colour of the palette: the member pointer reads its value, and the offset tells where it
  // lies in the struct.
  struct Member {
    const char* Name;
    Color Palette::*Field;
    size_t Offset;
    Color Want;
  };
  const Member members[] = {
      {"Background", &Palette::Background, offsetof(Palette, Background), {18, 18, 18, 255}},
      {"Text", &Palette::Text, offsetof(Palette, Text), {255, 255, 255, 255}},
      {"Error", &Palette::Error, offsetof(Palette, Error), {255, 230, 20, 255}},
      {"Success", &Palette::Success, offsetof(Palette, Success), {255, 250, 10, 255}},
      {"Title", &Palette::Title, offsetof(Palette, Title), {255, 255, 0, 255}},
      {"Button", &Palette::Button, offsetof(Palette, Button), {80, 80, 80, 255}},
      {"Info", &Palette::Info, offsetof(Palette, Info), {0, 191, 255, 255}},
      {"Warning", &Palette::Warning, offsetof(Palette, Warning), {255, 165, 0, 255}},
      {"Primary", &Palette::Primary, offsetof(Palette, Primary), {0, 123, 255, 255}},
      {"Secondary", &Palette::Secondary, offsetof(Palette, Secondary), {108, 117, 125, 255}},
      {"Light", &Palette::Light, offsetof(Palette, Light), {248, 249, 250, 255}},
      {"Dark", &Palette::Dark, offsetof(Palette, Dark), {0, 0, 0, 255}},
      {"Accent1", &Palette::Accent1, offsetof(Palette, Accent1), {255, 255, 0, 255}},
      {"Accent2", &Palette::Accent2, offsetof(Palette, Accent2), {255, 245, 0, 255}},
      {"Accent3", &Palette::Accent3, offsetof(Palette, Accent3), {255, 235, 0, 255}},
      {"Accent4", &Palette::Accent4, offsetof(Palette, Accent4), {100, 100, 0, 255}},
  };
  // The size rules out padding and extra members. Together with the rising offsets below, it fixes
  // the place of each colour, so adding or moving one fails here or in the loop.
  static_assert(sizeof(Palette) == 16 * sizeof(Color), "sixteen colours and nothing else");
  for (size_t i = 0; i < std::size(members); ++i) {
    const Member& m = members[i];
    EXPECT_EQ(AppColors.*m.Field, m.Want) << m.Name;
    // Declared in this order.
    if (i > 0) {
      // Each offset is compared with the one before it, so the first member has nothing to be
      // compared with. Swapping two members in the struct fails this even if their values stay
      // right.
      EXPECT_GT(m.Offset, members[i - 1].Offset) << m.Name;
    }
  }
}

}  // namespace
}  // namespace ravo::utilities
