// The settings as the programs' message about an unknown one lists them, from the tables: every
// office's host setting in the office table's order, then the file of extra certificate
// authorities. Written out here, not asked of the program, so that the tests check its text.
#pragma once

#include <string>

#include "ravo/utilities/office_table.h"

namespace ravo::testing {

inline std::string SettingsList() {
  std::string names;
  for (const utilities::OfficeFacts& o : utilities::kOffices)
    names.append(o.HostSetting).append(", ");
  return names + "RAVO_CA_FILE and RAVO_RECORD_CURRENCIES";
}

}  // namespace ravo::testing
