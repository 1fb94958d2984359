// ravo-rates OFFICE CURRENCY [--url URL]: reads one office's rate page the way the program does
// and prints the currency's buy and sell texts, or the failure's text.
#include <cstdio>
#include <string>
#include <string_view>

#include "ravo/utilities/offices.h"

namespace {

using ravo::utilities::OfficeFacts;

int Usage() {
  std::fputs("usage: ravo-rates tadek|kwadrat|supersam CURRENCY [--url URL]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  const OfficeFacts* office = ravo::utilities::OfficeByKey(argv[1]);
  if (!office) return Usage();
  std::string url;
  if (argc == 5) {
    if (std::string_view(argv[3]) != "--url") return Usage();
    url = argv[4];
  } else {
    // The program's address of the office: its host setting, or the placeholder default.
    const base::Result<ravo::utilities::OfficeUrls>& settings = ravo::utilities::OfficeSettings();
    if (!settings.Ok()) {
      std::fprintf(stderr, "%s\n", settings.Error->Text.c_str());
      return 2;
    }
    url = settings.Value.*office->Url;
  }

  const base::Deadline deadline = base::NewDeadline(office->Deadline);
  const auto got = office->Read(deadline, url, argv[2]);
  base::ReleaseDeadline(deadline);
  if (!got.Ok()) {
    std::fprintf(stderr, "%s\n", got.Error->Text.c_str());
    return 1;
  }
  std::printf("buy %s\nsell %s\n", got.Value.BuyRate.c_str(), got.Value.SellRate.c_str());
  return 0;
}
