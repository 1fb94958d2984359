// The record of one accessible node: what a screen reader is told of an element (see
// accessible.h, which records them while the elements lay out).
#pragma once

#include <cstdint>
#include <string>

namespace toolkit {

struct ClickState;

// The roles the toolkit knows. A group holds related elements (a row of radio buttons); status is
// a region whose text changes by itself and is announced when it does (a live region).
enum class AccessibleRole : uint8_t {
  Group,
  Heading,
  Label,
  PushButton,
  ToggleButton,
  RadioButton,
  ProgressBar,
  Status,
};

// State bits of a node.
namespace accessible_state {
inline constexpr uint32_t kChecked = 1u << 0;    // a toggle or radio button that is on
inline constexpr uint32_t kFocusable = 1u << 1;  // takes the keyboard focus
inline constexpr uint32_t kFocused = 1u << 2;    // has it
inline constexpr uint32_t kBusy = 1u << 3;       // its content is being replaced (a fetch runs)
inline constexpr uint32_t kSelected = 1u << 4;   // the chosen one of its kind
}  // namespace accessible_state

struct AccessibleNode {
  AccessibleRole Role = AccessibleRole::Label;
  std::string Name;
  std::string Description;
  uint32_t States = 0;
  // The button's click tracker: its identity from frame to frame, and what "click" presses.
  ClickState* Click = nullptr;
  // A status region's revision: a new one is announced even when its text is the same (the
  // same rates fetched again). 0: announced when its text changes.
  uint64_t Revision = 0;
  int Level = 0;  // a heading's level
  friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

}  // namespace toolkit
