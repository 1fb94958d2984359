// Where the window goes on its display: never larger than the part of the display that panels
// and docks leave to windows (the usable area), with its frame and title bar wholly inside it.
#pragma once

namespace toolkit {

struct Rect {
  int X = 0, Y = 0, W = 0, H = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What the window manager's frame adds around the drawing area, in px.
struct FrameExtents {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

// The largest drawing area that fits on the usable area with its frame (at least 1 × 1).
Rect Room(const Rect& usable, const FrameExtents& frame);

// The drawing area of a window that wants want.W × want.H px: each side the smaller of that and
// the room, the framed window centred on the usable area (want.X and want.Y are ignored).
Rect PlaceWindow(const Rect& want, const Rect& usable, const FrameExtents& frame);

// The same drawing area moved the least that puts the framed window on the usable area (its
// top left corner first, where it is larger).
Rect KeepInside(const Rect& client, const Rect& usable, const FrameExtents& frame);

}  // namespace toolkit
