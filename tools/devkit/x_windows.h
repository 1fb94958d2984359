// Finding a program's window on an X display by its title. Header-only, on Xlib alone, so that
// the measuring programs under bench/ look for the window exactly as the tests do.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>

namespace ravo::devkit {

// A window's title: its _NET_WM_NAME in UTF-8, else its WM_NAME; empty when it has neither.
inline std::string TitleOf(Display* d, Window w) {
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

struct TopLevel {
  Window Id;
  XWindowAttributes Attributes;
  int RootX = 0, RootY = 0;  // the drawing area's top left corner on the screen
  Window Frame = 0;          // the window manager's frame around it (the root's child), or Id
};

// The first mapped top-level window titled `title`, as the display holds it now: a child of the
// root, or under a window manager the child of the root's child (its frame) or one further down.
inline std::optional<TopLevel> MappedTopLevel(Display* d, const std::string& title) {
  const Window rootWindow = DefaultRootWindow(d);
  std::optional<TopLevel> found;
  auto search = [&](auto& self, Window parent, Window frame, int depth) -> void {
    Window root, up, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
      const Window top = frame ? frame : kids[i];
      if (TitleOf(d, kids[i]) == title) {
        TopLevel t{kids[i], a, 0, 0, top};
        Window child;
        XTranslateCoordinates(d, kids[i], rootWindow, 0, 0, &t.RootX, &t.RootY, &child);
        found = t;
      } else if (depth < 3) {
        self(self, kids[i], top, depth + 1);
      }
    }
    if (kids) XFree(kids);
  };
  search(search, rootWindow, 0, 1);
  return found;
}

}  // namespace ravo::devkit
