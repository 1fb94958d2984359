// The demo offices' rate pages: each office's page in its layout's shape (tools/pages), dressed
// as a whole page under the office's name, with the rates as the office quotes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pages/rate_page.h"

namespace demo {

using CurrencyRate = ravo::pages::Rate;  // PLN per unit

// The page of the office with the key `key`; empty for a key that no office has.
std::string OfficePage(std::string_view key, const std::vector<CurrencyRate>& rates);

// The pages of the three offices that the program's readers are named after.
std::string TadekPage(const std::vector<CurrencyRate>& rates);
std::string KwadratPage(const std::vector<CurrencyRate>& rates);
std::string SupersamPage(const std::vector<CurrencyRate>& rates);

}  // namespace demo
