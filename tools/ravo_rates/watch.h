// `ravo-rates watch`: reads the offices now and then at a fixed interval, writes a line for each
// office whose rates changed (marked against the latest reading of every office) and one when
// the best office changes, keeps every reading in the history, and ends with status 0 as soon as
// a threshold is met, or tells of each new crossing (--repeat), on the desktop too (--notify).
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

// Runs the watch until a threshold is met (status 0; with --repeat it goes on), the output
// cannot be written (1, or quietly for a closed pipe), an office is reached elsewhere at too
// short an interval (2), or a stop signal (which ends the program by that signal), also while it
// waits on the history. Each round reads its offices at once, each office's page once for every
// currency, and writes each office's lines as they come, so that a slow office holds up no
// other: an office still being read when the next round starts is left out of that round.
int RunWatch(const Command& command, const utilities::OfficeUrls& urls);

}  // namespace ravo::rates
