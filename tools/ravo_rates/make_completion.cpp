// Writes the bash completion of ravo-rates from its template, with the offices and currencies
// of the program's tables in place of @OFFICES@ and @CURRENCIES@.
//
// Usage: make_completion TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ravo/utilities/currencies.h"
#include "ravo/utilities/office_table.h"

namespace {

// The search goes on after the inserted value, so a value that held the placeholder itself would
// not be replaced again, and the loop still ends.
void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_completion TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A template that could not be opened has left `in` in a failed state; stopping here keeps the
  // output file as it was.
  if (!in) {
    std::fprintf(stderr, "make_completion: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string offices, currencies;
  // The keys are joined by single spaces, with none before the first; the currency codes below
  // likewise.
  for (const ravo::utilities::OfficeFacts& o : ravo::utilities::kOffices)
    offices.append(offices.empty() ? "" : " ").append(o.Key);
  for (const ravo::utilities::CurrencyFacts& c : ravo::utilities::kCurrencies)
    currencies.append(currencies.empty() ? "" : " ").append(c.Code);
  std::string script = text.str();
  Replace(script, "@OFFICES@", offices);
  Replace(script, "@CURRENCIES@", currencies);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << script;
  // Closing flushes what is still buffered, so the test after it catches a failed open, write or
  // flush alike.
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_completion: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
