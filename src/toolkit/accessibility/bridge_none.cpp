// Where there is no AT-SPI (Windows, macOS): nobody listens, and nothing is described.
#include "toolkit/accessibility/bridge.h"

namespace toolkit {

void StartAccessibility(Window&, std::string) {}

namespace accessibility {

bool Listening() {
  return false;
}
void BeginFrame(Ops& ops, InputState&, int, int) {
  ops.Describe = false;
}
void EndFrame(const Ops&) {}
void NoteWindow(SDL_Window*, float) {}

}  // namespace accessibility
}  // namespace toolkit
