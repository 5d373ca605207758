// Test tool: finds the top-level window with the given title on the X display, prints its size and its
// minimum size, its number of distinct colours and how many pixels have each given colour, as
// "WIDTH HEIGHT MIN_WIDTH MIN_HEIGHT COLOURS [COUNT...]", and saves a PNG screenshot of it. A colour
// written "RRGGBB@X,Y,W,H" is counted only inside that rectangle of the window.
//   norvo_window_probe TITLE OUT.png [RRGGBB[@X,Y,W,H]...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// One colour to count, inside a rectangle (the whole window unless given).
struct Wanted {
  unsigned long rgb = 0;
  long x = 0, y = 0, w = -1, h = -1;
  bool contains(int px, int py) const { return px >= x && py >= y && (w < 0 || px < x + w) && (h < 0 || py < y + h); }
};

bool parse_wanted(const char* text, Wanted& out) {
  char* end = nullptr;
  out.rgb = std::strtoul(text, &end, 16);
  if (end == text) return false;
  if (*end == '\0') return true;
  return std::sscanf(end, "@%ld,%ld,%ld,%ld", &out.x, &out.y, &out.w, &out.h) == 4;
}

Window find_window(Display* d, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = find_window(d, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: norvo_window_probe TITLE OUT.png [RRGGBB...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display\n");
    return 3;
  }
  const Window w = find_window(d, DefaultRootWindow(d), argv[1]);
  if (!w) {
    std::fprintf(stderr, "no window titled %s\n", argv[1]);
    return 4;
  }
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  XSizeHints hints{};
  long supplied = 0;
  int min_w = 0, min_h = 0;
  if (XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize)) {
    min_w = hints.min_width;
    min_h = hints.min_height;
  }
  XImage* img =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) {
    std::fprintf(stderr, "cannot read the window's pixels\n");
    return 5;
  }
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, a.width, a.height);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  std::vector<Wanted> wanted;
  for (int i = 3; i < argc; ++i) {
    Wanted w;
    if (!parse_wanted(argv[i], w)) {
      std::fprintf(stderr, "not a colour: %s\n", argv[i]);
      return 2;
    }
    wanted.push_back(w);
  }
  std::vector<long> counts(wanted.size(), 0);
  std::unordered_set<unsigned long> colours;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      guchar* o = px + y * stride + x * 3;
      o[0] = static_cast<guchar>((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
      o[1] = static_cast<guchar>((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
      o[2] = static_cast<guchar>((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
      const unsigned long rgb = (static_cast<unsigned long>(o[0]) << 16) | (o[1] << 8) | o[2];
      colours.insert(rgb);
      for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i].rgb == rgb && wanted[i].contains(x, y)) ++counts[i];
    }
  }
  GError* err = nullptr;
  if (!gdk_pixbuf_save(pb, argv[2], "png", &err, nullptr)) {
    std::fprintf(stderr, "cannot save %s: %s\n", argv[2], err ? err->message : "?");
    return 6;
  }
  std::printf("%d %d %d %d %zu", a.width, a.height, min_w, min_h, colours.size());
  for (long c : counts) std::printf(" %ld", c);
  std::printf("\n");
  g_object_unref(pb);
  XDestroyImage(img);
  XCloseDisplay(d);
  return 0;
}
