// The records that the fetch tasks hand to the screen: one buy/sell pair, the outcome of one
// finished fetch, and the vault that holds the latest outcome.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace ravo::utilities {

// The two rate texts that a reader cut out of an office's page, unparsed.
struct ExchangeRates {
  std::string BuyRate;
  std::string SellRate;
};

// The outcome of one finished fetch. Immutable once stored in the vault.
struct CantorEntry {
  std::string URL;  // the page address that was fetched; tells which office this is
  ExchangeRates Rate;
  std::string Error;  // empty after a success
};

// Hand-over point between the fetch tasks and the screen. `Mu` guards `LastEntry`.
struct CantorVault {
  std::mutex Mu;
  std::shared_ptr<const CantorEntry> LastEntry;  // none until the first fetch finishes
};

}  // namespace ravo::utilities
