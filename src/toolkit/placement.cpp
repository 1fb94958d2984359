/*
 * Fits windows by first taking the frame off the usable area, then placing the drawing area within
 * that room.
 */
#include "toolkit/placement.h"

#include <algorithm>

namespace toolkit {

Rect Room(const Rect& usable, const FrameExtents& frame) {
  return {usable.X + frame.Left, usable.Y + frame.Top,
          std::max(1, usable.W - frame.Left - frame.Right),
          std::max(1, usable.H - frame.Top - frame.Bottom)};
}

Rect PlaceWindow(const Rect& want, const Rect& usable, const FrameExtents& frame) {
  const Rect room = Room(usable, frame);
  const int w = std::clamp(want.W, 1, room.W), h = std::clamp(want.H, 1, room.H);
  return {room.X + (room.W - w) / 2, room.Y + (room.H - h) / 2, w, h};
}

Rect KeepInside(const Rect& client, const Rect& usable, const FrameExtents& frame) {
  const Rect room = Room(usable, frame);
  Rect out = client;
  // The outer max lets the left edge win: with room from 0 to 100, a client 120 wide at 10 gives
  // min(10, -20) = -20, then 0.
  out.X = std::max(room.X, std::min(client.X, room.X + room.W - client.W));
  out.Y = std::max(room.Y, std::min(client.Y, room.Y + room.H - client.H));
  return out;
}

}  // namespace toolkit
