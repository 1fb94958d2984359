// Finding a program's window on an X display by its title, reading one of its pixels and asking
// it to close. Header-only, on Xlib alone, so that the measuring programs under bench/ see the
// window exactly as the tests do.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ravo::devkit {

// Xlib reports errors through one handler for the whole process; a window that vanished between
// listing and querying, or is not viewable yet, is no failure for the tools that look at windows.
inline int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// A connection to the display `name` (null: DISPLAY's) with X errors ignored as above; null when
// it cannot be opened.
inline Display* OpenDisplay(const char* name) {
  Display* d = XOpenDisplay(name);
  if (d) XSetErrorHandler(IgnoreXErrors);
  return d;
}

// Such a connection for as long as the record lives.
struct XConnection {
  Display* D;
  explicit XConnection(const std::string& name) : D(OpenDisplay(name.c_str())) {}
  ~XConnection() {
    if (D) XCloseDisplay(D);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
};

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

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
};

// The colour of the window's pixel at (x, y) of its drawing area; black when it cannot be read.
inline Rgb PixelAt(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return {};
  const unsigned long v = XGetPixel(img, 0, 0);
  const Rgb out{static_cast<uint8_t>((v & img->red_mask) >> 16),
                static_cast<uint8_t>((v & img->green_mask) >> 8),
                static_cast<uint8_t>(v & img->blue_mask)};
  XDestroyImage(img);
  return out;
}

// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
inline void AskToClose(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
}

}  // namespace ravo::devkit
