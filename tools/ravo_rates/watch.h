// `ravo-rates watch`: reads the offices now and then at a fixed interval, writes a line for each
// office whose rates changed, keeps every reading in the history, and ends with status 0 as soon
// as a threshold is met.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "reading.h"

namespace ravo::rates {

// Whether the address's host is this machine: localhost, 127.0.0.0/8 or [::1]. A watch reads
// such offices (test servers, the demo offices) at any interval.
bool OnThisMachine(std::string_view url);

// Why the command's interval is too short for the offices it reads, or none.
std::optional<std::string> TooShortInterval(const Command& command,
                                            const utilities::OfficeUrls& urls);

// What a watch last wrote of each office: its rates as quoted, or its failure's text.
struct LastShown {
  bool Ok = false;
  std::string Buy, Sell, Error;
  friend bool operator==(const LastShown&, const LastShown&) = default;
};

// The readings (their places in `readings`) that differ from what was last written of their
// office, `last` holding one entry per reading in the same order; `last` is updated.
std::vector<size_t> ChangedReadings(std::span<const Reading> readings,
                                    std::vector<std::optional<LastShown>>& last);

// The thresholds a watch ends at: a buy rate per unit above `BuyAbove` or a sell rate below
// `SellBelow` at any of its offices.
struct Thresholds {
  std::optional<double> BuyAbove, SellBelow;
};

// The thresholds that the readings meet, one sentence each, with the exact rate ("kwadrat sells
// at 4.2468, below 4.25"); none met: empty.
std::vector<std::string> MetThresholds(std::span<const Assessed> readings, const Thresholds& t);

// Runs the watch until a threshold is met (status 0), the output cannot be written (1, or
// quietly for a closed pipe), or a stop signal (which ends the program by that signal).
int RunWatch(const Command& command, const utilities::OfficeUrls& urls);

}  // namespace ravo::rates
