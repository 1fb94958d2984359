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

// Whether the address's host names this machine: localhost, 127.0.0.0/8 or [::1]. A watch reads
// such offices (test servers, the demo offices) at any interval, as long as each read reaches a
// loopback address (LeftThisMachine): a name is only what the resolver makes of it.
bool OnThisMachine(std::string_view url);

// Why the command's interval is too short for the offices it reads, or none.
std::optional<std::string> TooShortInterval(const Command& command,
                                            const utilities::OfficeUrls& urls);

// Why a watch at a short interval may not go on after `readings`: an office that was on this
// machine by its address's text (OnThisMachine: localhost, localhost.) was reached at an address
// that is not loopback. Decided by the address connected to, as the redirect rule is; none for
// an interval of kShortestEvery or more.
std::optional<std::string> LeftThisMachine(const Command& command,
                                           std::span<const Reading> readings);

// What a watch last wrote of each office: its rates as quoted and the status they came with, or
// its failure's text.
struct LastShown {
  bool Ok = false;
  int HttpStatus = 0;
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

// The thresholds that the readings whose rates count (Assessed::Counts) meet, one sentence each,
// with the exact rate ("kwadrat sells at 4.2468, below 4.25"); none met: empty.
std::vector<std::string> MetThresholds(std::span<const Assessed> readings, const Thresholds& t);

// Runs the watch until a threshold is met (status 0), the output cannot be written (1, or
// quietly for a closed pipe), an office is reached elsewhere at too short an interval (2), or a
// stop signal (which ends the program by that signal), also while it waits on the history.
int RunWatch(const Command& command, const utilities::OfficeUrls& urls);

}  // namespace ravo::rates
