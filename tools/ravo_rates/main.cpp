// ravo-rates: reads the offices' rate pages the way the program does, for scripts and terminals.
//
//   ravo-rates [--json] OFFICE CURRENCY [--url URL]   one office (tadek, kwadrat or supersam)
//   ravo-rates [--json] all CURRENCY                  the three offices at the same time
//
// The offices' addresses come from the same table and host settings as the program's
// (RAVO_TADEK_HOST, RAVO_KWADRAT_HOST, RAVO_SUPERSAM_HOST). Exit status: 0 when every office
// read answered with rates, 1 when any failed, 2 for a usage or settings error.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ravo/utilities/offices.h"
#include "reading.h"

namespace {

constexpr char kUsage[] =
    "usage: ravo-rates [--json] OFFICE CURRENCY [--url URL]\n"
    "       ravo-rates [--json] all CURRENCY\n"
    "       ravo-rates --help | --version\n";

constexpr char kHelp[] =
    "Reads the buy and sell rates of a currency from the rate pages of the Tadek, Kwadrat and\n"
    "SuperSam exchange offices, the way Ravo does.\n"
    "\n"
    "  OFFICE     tadek, kwadrat or supersam; all reads the three at the same time\n"
    "  CURRENCY   the currency code, e.g. EUR, USD or GBP\n"
    "  --url URL  read this address instead of the office's own (one office only)\n"
    "  --json     write JSON: one object per office, an array for all\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "The offices' hosts are read from RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and\n"
    "RAVO_SUPERSAM_HOST (a host name or address with an optional :port), as for Ravo.\n"
    "SSL_CERT_FILE names an extra file of trusted certificate authorities.\n"
    "\n"
    "Exit status: 0 when every office answered with rates, 1 when any failed, 2 for a usage\n"
    "error.\n";

int UsageError(const std::string& why) {
  std::fprintf(stderr, "ravo-rates: %s\n%s", why.c_str(), kUsage);
  return 2;
}

struct Arguments {
  bool Json = false;
  bool Help = false;
  bool Version = false;
  std::optional<std::string> Url;
  std::vector<std::string> Positional;
};

// Options may stand anywhere; "--" ends them.
std::optional<Arguments> Parse(int argc, char** argv, std::string& why) {
  Arguments a;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--json") {
      a.Json = true;
    } else if (options && arg == "--help") {
      a.Help = true;
    } else if (options && arg == "--version") {
      a.Version = true;
    } else if (options && arg == "--url") {
      if (i + 1 == argc) {
        why = "--url needs an address";
        return std::nullopt;
      }
      a.Url = argv[++i];
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      why = "unknown option " + std::string(arg);
      return std::nullopt;
    } else {
      a.Positional.emplace_back(arg);
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  const std::optional<Arguments> args = Parse(argc, argv, why);
  if (!args) return UsageError(why);
  if (args->Help) {
    std::fputs(kUsage, stdout);
    std::fputs("\n", stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args->Version) {
    std::puts("ravo-rates " RAVO_VERSION);
    return 0;
  }
  if (args->Positional.size() != 2) return UsageError("expected an office and a currency");
  const std::string& which = args->Positional[0];
  const std::string& currency = args->Positional[1];
  const bool all = which == "all";
  const ravo::utilities::OfficeFacts* office = ravo::utilities::OfficeByKey(which);
  if (!all && !office) return UsageError("unknown office " + which);
  if (all && args->Url) return UsageError("--url reads one office, not all");

  const base::Result<ravo::utilities::OfficeUrls>& settings = ravo::utilities::OfficeSettings();
  if (!settings.Ok() && !args->Url) {
    std::fprintf(stderr, "ravo-rates: %s\n", settings.Error->Text.c_str());
    return 2;
  }

  std::vector<ravo::rates::Reading> readings;
  if (all) {
    // The three at once, each on its own thread with its own deadline, through the one client.
    readings.resize(ravo::utilities::kOffices.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < readings.size(); ++i) {
      threads.emplace_back([&readings, &settings, &currency, i] {
        const ravo::utilities::OfficeFacts& o = ravo::utilities::kOffices[i];
        readings[i] = ravo::rates::ReadOffice(o, settings.Value.*o.Url, currency);
      });
    }
    for (std::thread& t : threads) t.join();
  } else {
    readings.push_back(ravo::rates::ReadOffice(
        *office, args->Url ? *args->Url : settings.Value.*office->Url, currency));
  }

  bool allAnswered = true;
  for (const ravo::rates::Reading& r : readings) allAnswered = allAnswered && r.Rates.Ok();
  if (args->Json) {
    std::fputs(ravo::rates::JsonOf(readings, all).c_str(), stdout);
  } else if (!all && !allAnswered) {
    std::fprintf(stderr, "%s\n", readings[0].Rates.Error->Text.c_str());
  } else {
    std::fputs(ravo::rates::TextOf(readings).c_str(), stdout);
  }
  return allAnswered ? 0 : 1;
}
