// Rate pages in the three offices' layouts, for the demo offices and the end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace demo {

struct CurrencyRate {
  std::string Code;          // "EUR"
  std::string Name;          // "euro"
  double Buy = 0, Sell = 0;  // PLN per unit
};

// Tadek quotes per 100 units with two decimals; Kwadrat and SuperSam per unit with four.
std::string TadekPage(const std::vector<CurrencyRate>& rates);
std::string KwadratPage(const std::vector<CurrencyRate>& rates);
std::string SupersamPage(const std::vector<CurrencyRate>& rates);

}  // namespace demo
