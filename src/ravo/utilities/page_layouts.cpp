#include "ravo/utilities/page_layouts.h"

namespace ravo::utilities {

namespace layouts {

constinit const PageLayout kKursyWalut{
    .Name = "kursy-walut",
    .RowSelector = "table.kursy_walut tbody tr",
    .TargetTrimmedUpperCased = false,
    .FirstRowIsHeading = false,
    .FirstMatchDecides = false,
    .Code = {1, ""},
    .Words = CodeWords::All,
    .CodeEndsBefore = '\0',
    .CodeUpperCased = false,
    .Buy = {3, ""},
    .Sell = {4, ""},
};

constinit const PageLayout kAutoNumber{
    .Name = "autonumber",
    .RowSelector = "table#AutoNumber2 tbody tr",
    .TargetTrimmedUpperCased = true,
    .FirstRowIsHeading = true,
    .FirstMatchDecides = true,
    .Code = {1, "b"},
    .Words = CodeWords::Last,
    .CodeEndsBefore = '\0',
    .CodeUpperCased = true,
    .Buy = {2, "b"},
    .Sell = {3, "b"},
    .Unit = UnitPlace::BeforeCode,
};

constinit const PageLayout kMceTable{
    .Name = "mce-table",
    .RowSelector = "table.mceItemTable:first-child[class*='cellPadding=4'][class*='width=90%'] tr",
    .TargetTrimmedUpperCased = true,
    .FirstRowIsHeading = true,
    .FirstMatchDecides = true,
    .Code = {0, "span[style='FONT-SIZE: medium']"},
    .Words = CodeWords::First,
    .CodeEndsBefore = '(',
    .CodeUpperCased = false,
    .Buy = {2, ""},
    .Sell = {3, ""},
    .Unit = UnitPlace::Cell,
    .UnitCell = {1, ""},
};

}  // namespace layouts

namespace {
constexpr const PageLayout* kAll[] = {&layouts::kKursyWalut, &layouts::kAutoNumber,
                                      &layouts::kMceTable};
}  // namespace

constinit const std::span<const PageLayout* const> kPageLayouts(kAll);

const PageLayout* PageLayoutByName(std::string_view name) {
  for (const PageLayout* layout : kPageLayouts)
    if (layout->Name == name) return layout;
  return nullptr;
}

}  // namespace ravo::utilities
