// A test's own look at its X server: the top-level windows that are
// mapped and under which title, which one has the input focus, what a
// window shows, who owns a selection. The display tests wait on these
// conditions (polled, with a bound) before they send a key or look at a
// picture.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testsupport {

class XWindows {
 public:
  explicit XWindows(const std::string& display);
  ~XWindows();
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;
  bool connected() const { return m_conn != nullptr; }

  struct Shown {
    uint32_t id;
    std::string title;  // _NET_WM_NAME, UTF-8
  };
  // The viewable top-level windows, bottom first.
  std::vector<Shown> shown();
  // The viewable top-level window titled exactly `title` (UTF-8); 0: none.
  uint32_t find(const std::string& title);
  // The viewable windows' titles, for a failure message.
  std::string titles();
  bool viewable(uint32_t window);
  // The window that has the input focus (0: none); giving it to a window
  // (there is no window manager to ask).
  uint32_t focus();
  void give_focus(uint32_t window);
  // What the window (or the root, 0) shows, as an RGB24 picture the caller
  // destroys; null when it is not viewable.
  cairo_surface_t* picture(uint32_t window = 0);
  // Binds each key symbol to a key code that had none, for good: a program
  // that types them (xdotool) then finds them on the keyboard instead of
  // binding a spare key for a moment, which a busy reader may look up
  // after it was taken back. False when there are too few spare codes.
  bool bind_spare_keys(const std::vector<uint32_t>& keysyms);
  // Shows a window of the test's own over the rectangle (root
  // coordinates) until it is viewable, then takes it away: what lay under
  // it must be drawn again.
  void cover(int x, int y, int width, int height);
  // Destroys a window of another client, as a window manager or a
  // program gone wrong may.
  void destroy(uint32_t window);
  // The window that owns the selection (0: none).
  uint32_t selection_owner(const std::string& selection);

 private:
  xcb_connection_t* m_conn = nullptr;
  uint32_t m_root = 0;
  uint32_t m_net_wm_name = 0;
};

// Pixels of one colour (0xRRGGBB) in a rectangle of a picture (clipped to it).
int count_colour(cairo_surface_t* picture, int x0, int y0, int x1, int y1, uint32_t rgb);

// Looks at `done` until it holds, at most `limit_ms`; true when it held.
bool wait_until(const std::function<bool()>& done, long limit_ms);

}  // namespace testsupport
