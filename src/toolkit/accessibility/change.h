// One event of the accessible tree between two frames (tree.h's Diff), as the accessibility
// module applies it: no more than the record, so that the module needs none of the toolkit.
#pragma once

#include <cstdint>
#include <string>

namespace toolkit::accessibility {

enum class ChangeKind : uint8_t {
  Children,     // the node's children (0: the frame's) are others than before
  Name,         // Text: the new name
  Description,  // Text: the new description
  State,        // State: the bit that changed, On: its new value
  Text,         // a label's text changed: Old was deleted and Text inserted
  Focus,        // the node got the keyboard focus
  Announce,     // a status region has something new to say: Text
};

struct Change {
  ChangeKind Kind;
  uint64_t Id = 0;
  uint32_t State = 0;
  bool On = false;
  std::string Text = {};
  std::string Old = {};
  friend bool operator==(const Change&, const Change&) = default;
};

}  // namespace toolkit::accessibility
