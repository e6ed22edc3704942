/*
 * Asks an X server about its windows, focus, pixels and selections over one connection, and makes
 * a few changes through it. When connecting failed the connection stays null, and the methods then
 * return an empty result or do nothing. The walk over the window tree feeds both the search by
 * title and the list of titles, and the viewable check filters that walk as well as the pictures.
 * Requests without an answer are flushed, or they would wait in the client's buffer.
 */
#include "tests/support/x_windows.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "tests/support/xvfb.h"

namespace testsupport {

namespace {

// XCB answers are malloc'd; a failed request answers null (a window that
// went away meanwhile is just not there).
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> own(T* reply) {
  return Reply<T>(reply, &std::free);
}

// The 0 asks the server to create a name it does not know yet, so a result of 0 means the request
// failed, not that the name is new.
uint32_t atom(xcb_connection_t* c, const char* name) {
  auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : 0;
}

}  // namespace

XWindows::XWindows(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns an object even on failure, so the error has to be asked for and the object
  // still released.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  m_conn = c;
  m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  m_net_wm_name = atom(c, "_NET_WM_NAME");
}

XWindows::~XWindows() {
  if (m_conn) xcb_disconnect(m_conn);
}

bool XWindows::viewable(uint32_t window) {
  if (!m_conn || !window) return false;
  auto a = own(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr));
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<XWindows::Shown> XWindows::shown() {
  std::vector<Shown> out;
  if (!m_conn) return out;
  auto title_of = [&](xcb_window_t w) -> std::optional<std::string> {
    auto p = own(xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, w, m_net_wm_name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr));
    // A window without the property still gets a reply, with format 0; text comes in 8-bit units.
    if (!p || p->format != 8) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(p.get())),
                       static_cast<size_t>(xcb_get_property_value_length(p.get())));
  };
  // A window manager puts each program's window into a frame of its own:
  // the program's window is the frame's descendant that has a title.
  std::function<void(xcb_window_t, int)> visit = [&](xcb_window_t parent, int depth) {
    // The server lists children bottom first, which gives the result its stacking order.
    auto tree = own(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, parent), nullptr));
    if (!tree) return;
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (!viewable(kids[i])) continue;
      // A titled window is taken and its own children are not visited. Untitled ones are opened
      // down to depth 3, so with the root's children as level one, titles are found as far as
      // level four.
      if (auto title = title_of(kids[i]))
        out.push_back({kids[i], *title});
      else if (depth < 3)
        visit(kids[i], depth + 1);
    }
  };
  visit(m_root, 0);
  return out;
}

uint32_t XWindows::find(const std::string& title) {
  // When several windows share the title, the lowest in the walk's order wins.
  for (const auto& w : shown())
    if (w.title == title) return w.id;
  return 0;
}

std::string XWindows::titles() {
  std::string out;
  // Two windows titled A and B give: windows shown: "A", "B".
  for (const auto& w : shown()) out += (out.empty() ? "\"" : ", \"") + w.title + "\"";
  return out.empty() ? "no window shown" : "windows shown: " + out;
}

uint32_t XWindows::focus() {
  if (!m_conn) return 0;
  auto f = own(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
  return f ? f->focus : 0;
}

void XWindows::give_focus(uint32_t window) {
  if (!m_conn) return;
  // Should the window stop being viewable, the focus falls back to the pointer root. The flush
  // sends the request but does not wait for the server to carry it out.
  xcb_set_input_focus(m_conn, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  xcb_flush(m_conn);
}

cairo_surface_t* XWindows::picture(uint32_t window) {
  if (!m_conn) return nullptr;
  if (!window) window = m_root;
  if (window != m_root && !viewable(window)) return nullptr;
  auto g = own(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr));
  // The row copy below relies on depth 24, so a window of another depth gives null.
  if (!g || g->depth != 24) return nullptr;
  auto img = own(xcb_get_image_reply(
      m_conn, xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr));
  if (!img) return nullptr;
  // 24-bit pixels in 32-bit units of the server's (here the machine's) byte order.
  const int w = g->width, h = g->height;
  // The row length comes from the data, since rows may carry padding: 20000 bytes for 50 rows make
  // 400 each, just enough for 100 pixels of 4 bytes. Packed 3-byte pixels would give 300 and are
  // turned away by the next check.
  const size_t row = static_cast<size_t>(xcb_get_image_data_length(img.get())) / static_cast<size_t>(std::max(1, h));
  if (row < static_cast<size_t>(w) * 4) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  unsigned char* to = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint8_t* from = xcb_get_image_data(img.get());
  // Copied row by row because cairo's stride and the server's row length may differ.
  for (int y = 0; y < h; ++y) std::memcpy(to + y * stride, from + static_cast<size_t>(y) * row, static_cast<size_t>(w) * 4);
  // Cairo must be told that its pixels were written behind its back, as it was asked to flush
  // before.
  cairo_surface_mark_dirty(s);
  return s;
}

bool XWindows::bind_spare_keys(const std::vector<uint32_t>& keysyms) {
  if (!m_conn) return false;
  const xcb_setup_t* setup = xcb_get_setup(m_conn);
  const uint8_t first = setup->min_keycode, last = setup->max_keycode;
  // The count includes both ends: codes 8 to 255 make 248.
  auto map = own(xcb_get_keyboard_mapping_reply(
      m_conn, xcb_get_keyboard_mapping(m_conn, first, static_cast<uint8_t>(last - first + 1)), nullptr));
  if (!map) return false;
  const int per = map->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  size_t next = 0;
  // Goes from the highest code down and takes codes whose whole row is empty. With first 8 and 7
  // symbols per code, the row of code 10 starts at index 14.
  for (int code = last; code >= first && next < keysyms.size(); --code) {
    const xcb_keysym_t* row = syms + (code - first) * per;
    if (std::any_of(row, row + per, [](xcb_keysym_t k) { return k != 0; })) continue;
    std::vector<xcb_keysym_t> bound(static_cast<size_t>(per), 0);
    // The symbol goes into the first column, the one reached without a modifier; the rest stay
    // empty.
    bound[0] = keysyms[next++];
    xcb_change_keyboard_mapping(m_conn, 1, static_cast<xcb_keycode_t>(code), static_cast<uint8_t>(per), bound.data());
  }
  // A round trip: the server has the new map before anyone types.
  own(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
  // When the spare codes run out this is false, but the bindings already made remain.
  return next == keysyms.size();
}

void XWindows::cover(int x, int y, int width, int height) {
  if (!m_conn) return;
  const xcb_screen_t* sc = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
  xcb_window_t w = xcb_generate_id(m_conn);
  // The values must follow the order of the mask bits: background pixel first, then
  // override-redirect, which keeps a window manager from intercepting the mapping.
  const uint32_t values[] = {sc->black_pixel, 1};
  xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(m_conn, w);
  xcb_flush(m_conn);
  // Mapping is asynchronous; destroying the window at once could leave nothing covered. After 30
  // seconds it is taken away regardless.
  wait_until([&] { return viewable(w); }, 30000);
  xcb_destroy_window(m_conn, w);
  xcb_flush(m_conn);
}

void XWindows::destroy(uint32_t window) {
  if (!m_conn) return;
  xcb_destroy_window(m_conn, window);
  xcb_flush(m_conn);
}

uint32_t XWindows::selection_owner(const std::string& selection) {
  if (!m_conn) return 0;
  auto r = own(xcb_get_selection_owner_reply(m_conn, xcb_get_selection_owner(m_conn, atom(m_conn, selection.c_str())),
                                             nullptr));
  return r ? r->owner : 0;
}

// The right and lower edges are exclusive: x0 10 and x1 20 look at ten columns. A null picture
// counts 0.
int count_colour(cairo_surface_t* picture, int x0, int y0, int x1, int y1, uint32_t rgb) {
  if (!picture) return 0;
  x1 = std::min(x1, cairo_image_surface_get_width(picture));
  y1 = std::min(y1, cairo_image_surface_get_height(picture));
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* d = cairo_image_surface_get_data(picture);
  int n = 0;
  for (int y = std::max(0, y0); y < y1; ++y)
    for (int x = std::max(0, x0); x < x1; ++x) {
      uint32_t px;
      std::memcpy(&px, d + y * stride + x * 4, 4);
      // The top byte of an RGB24 pixel is unused and may hold anything, so it is masked off.
      if ((px & 0xFFFFFF) == rgb) ++n;
    }
  return n;
}

// The condition is tested before the clock, so even a limit of 0 looks once. The monotonic clock
// keeps the limit unaffected when the system time is set.
bool wait_until(const std::function<bool()>& done, long limit_ms) {
  const long end = monotonic_ms() + limit_ms;
  while (!done()) {
    if (monotonic_ms() >= end) return false;
    ::usleep(50 * 1000);  // a look every 50 ms
  }
  return true;
}

}  // namespace testsupport
