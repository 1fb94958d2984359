/*
 * Resolves an office key to its facts and passes them, with the rates and a page titled for the
 * office, to the shared page builder; the named functions only fix the key.
 */
#include "pages.h"

#include "ravo/utilities/office_buttons.h"
#include "ravo/utilities/office_table.h"

namespace demo {

std::string OfficePage(std::string_view key, const std::vector<CurrencyRate>& rates) {
  const ravo::utilities::OfficeFacts* office = ravo::utilities::OfficeByKey(key);
  if (office == nullptr) return {};
  const ravo::utilities::OfficeButton* button = ravo::utilities::OfficeButtonOf(key);
  // An office without a button still gets a page, titled by its key.
  const std::string title(button != nullptr ? button->Label : office->Key);
  return ravo::pages::OfficePage(*office, rates, ravo::pages::TitledPage(title));
}

std::string TadekPage(const std::vector<CurrencyRate>& rates) {
  return OfficePage("tadek", rates);
}

std::string KwadratPage(const std::vector<CurrencyRate>& rates) {
  return OfficePage("kwadrat", rates);
}

std::string SupersamPage(const std::vector<CurrencyRate>& rates) {
  return OfficePage("supersam", rates);
}

}  // namespace demo
