// Finding a program's window on an X display by its title. Header-only, on Xlib alone, so that
// the ratio script's probe (bench/perf_probe.cpp) looks for the window exactly as the tests do.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>

namespace ravo::testing {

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
};

// The first mapped top-level window titled `title`, as the display holds it now.
inline std::optional<TopLevel> MappedTopLevel(Display* d, const std::string& title) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return std::nullopt;
  std::optional<TopLevel> found;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
        TitleOf(d, kids[i]) == title)
      found = TopLevel{kids[i], a};
  }
  if (kids) XFree(kids);
  return found;
}

}  // namespace ravo::testing
