// ravo-rates: reads the offices' rate pages the way the program does, for scripts and terminals.
//
//   ravo-rates [--json] OFFICE CURRENCY [--url URL]   one office (tadek, kwadrat or supersam)
//   ravo-rates [--json] all CURRENCY                  the three offices at the same time
//
// The offices' addresses come from the same table and host settings as the program's
// (RAVO_TADEK_HOST, RAVO_KWADRAT_HOST, RAVO_SUPERSAM_HOST, in the environment or the settings
// file). Exit status: 0 when every office read answered with rates, 1 when any failed, 2 for a
// usage or settings error. Everything it writes to the standard error stream starts with
// "ravo-rates: ", and every text that it did not write itself goes through TerminalText.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "base/terminal_text.h"
#include "ravo/fetching_data/http_client.h"
#include "ravo/utilities/offices.h"
#include "reading.h"

namespace {

constexpr char kUsage[] =
    "usage: ravo-rates [--json] OFFICE CURRENCY [--url URL]\n"
    "       ravo-rates [--json] all CURRENCY\n"
    "       ravo-rates -h | --help | -V | --version\n";

constexpr char kHelp[] =
    "Reads the buy and sell rates of a currency from the rate pages of the Tadek, Kwadrat and\n"
    "SuperSam exchange offices, the way Ravo does.\n"
    "\n"
    "  OFFICE         tadek, kwadrat or supersam; all reads the three at the same time\n"
    "  CURRENCY       the currency code, e.g. EUR, USD or GBP, in any letter case\n"
    "  --url URL      read this http or https address instead of the office's own (one office\n"
    "                 only)\n"
    "  --json         write JSON: one object per office, an array for all\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "The rates are written in zloty per unit, as Ravo shows them, with the office's own\n"
    "quotation after them (Tadek quotes per 100 units).\n"
    "\n"
    "The offices' hosts are read from RAVO_TADEK_HOST, RAVO_KWADRAT_HOST and\n"
    "RAVO_SUPERSAM_HOST (a host name or address with an optional :port), as for Ravo, then\n"
    "from the settings file $XDG_CONFIG_HOME/ravo/offices.conf (~/.config/ravo/offices.conf):\n"
    "NAME=VALUE lines with the same names. The environment wins. RAVO_CA_FILE, in either\n"
    "place, names a PEM file of certificate authorities to trust besides the system's;\n"
    "without it SSL_CERT_FILE does.\n"
    "\n"
    "Exit status: 0 when every office answered with rates, 1 when any failed, 2 for a usage\n"
    "or settings error.\n";

// Writes "ravo-rates: TEXT" as one line on the standard error stream.
void Complain(std::string_view text) {
  std::fprintf(stderr, "ravo-rates: %s\n", base::TerminalText(text).c_str());
}

int UsageError(const std::string& why) {
  Complain(why);
  std::fputs(kUsage, stderr);
  return 2;
}

// Currency codes are written in capitals; the readers compare them as they are given.
std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Why `url` cannot be read, or none: only http and https addresses that parse.
std::optional<std::string> BadUrl(const std::string& url) {
  if (!base::StartsWithIgnoringAsciiCase(url, "http://") &&
      !base::StartsWithIgnoringAsciiCase(url, "https://"))
    return "--url " + ravo::fetching_data::QuoteUrl(url) + " is not an http:// or https:// address";
  const base::Result<void> parsed = ravo::fetching_data::CheckUrl(url);
  if (!parsed.Ok()) return "--url: " + parsed.Error->Text;
  return std::nullopt;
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
    } else if (options && (arg == "--help" || arg == "-h")) {
      a.Help = true;
    } else if (options && (arg == "--version" || arg == "-V")) {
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
  const std::string currency = AsciiUpper(args->Positional[1]);
  const bool all = which == "all";
  const ravo::utilities::OfficeFacts* office = ravo::utilities::OfficeByKey(which);
  if (!all && !office) return UsageError("unknown office " + which);
  if (all && args->Url) return UsageError("--url reads one office, not all");
  if (args->Url) {
    if (const std::optional<std::string> why = BadUrl(*args->Url)) return UsageError(*why);
  }

  const base::Result<ravo::utilities::OfficeUrls>& settings = ravo::utilities::OfficeSettings();
  if (!settings.Ok() && !args->Url) {
    Complain(settings.Error->Text);
    return 2;
  }
  ravo::fetching_data::SetExtraRootsFile(ravo::utilities::Settings().Value.CaFile);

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
  if (args->Json)
    std::fputs(ravo::rates::JsonOf(readings, all).c_str(), stdout);
  else if (!all && !allAnswered)
    Complain(readings[0].Rates.Error->Text);
  else
    std::fputs(ravo::rates::TextOf(readings).c_str(), stdout);
  return allAnswered ? 0 : 1;
}
