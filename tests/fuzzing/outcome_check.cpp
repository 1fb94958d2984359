#include "fuzzing/checks.h"

#include "html/text.h"
#include "ravo/utilities/rate_format.h"

namespace ravo::testing {

std::string CheckOutcome(const ReaderCase& reader, std::string_view currency,
                         const base::Result<utilities::ExchangeRates>& outcome) {
  const std::string& buy = outcome.Value.BuyRate;
  const std::string& sell = outcome.Value.SellRate;
  if (outcome.Ok()) {
    if (buy.empty() || sell.empty()) return "success with an empty rate";
    if (html::Trim(buy) != buy || html::Trim(sell) != sell)
      return "rates with white space around them: [" + buy + "] [" + sell + "]";
    // Rates as the window and ravo-rates write them: any text, numbers with any exponent.
    const auto perUnit = utilities::PerUnitRatesOf(outcome.Value, reader.Office.QuotedPer100);
    if (perUnit.Ok() ? perUnit.Value.Buy.empty() || perUnit.Value.Sell.empty()
                     : perUnit.Error->Text.empty())
      return "rates written as nothing: [" + buy + "] [" + sell + "]";
    return {};
  }
  const std::string& text = outcome.Error->Text;
  if (!buy.empty() || !sell.empty()) return "failure with rates: " + text;
  // The not-found text names the currency as it was passed.
  std::string notFound = reader.NotFoundEur;
  notFound.replace(notFound.find("EUR"), 3, currency);
  // Every failure tells its kind where it was made, and the kind goes with the text: the
  // not-found text is NotFound's, the fetch text Fetch's, the parse text Parse's, or Fetch's
  // for a body that did not come whole after the headers.
  const base::FailureKind kind = outcome.Error->Kind;
  if (text == notFound)
    return kind == base::FailureKind::NotFound ? "" : "a not-found failure of another kind";
  if (text.starts_with(reader.FetchPrefix))
    return kind == base::FailureKind::Fetch ? "" : "a fetch failure of another kind: " + text;
  if (text.starts_with(reader.ParsePrefix))
    return kind == base::FailureKind::Parse || kind == base::FailureKind::Fetch
               ? ""
               : "a parse failure of another kind: " + text;
  return "failure text of another kind: " + text;
}

}  // namespace ravo::testing
