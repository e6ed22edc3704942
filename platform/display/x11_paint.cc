// What a window looks like on the display: the frame and caption of a
// top-level window, then each window's own surface (the form controls and
// anything drawn through a window DC), and for built-in controls that keep
// no surface a plain look of their class.
#include "platform/display/x11_paint.h"
#include "platform/display/x11_box_icons.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage/utf8.h"
#include "platform/gdi/window_surface.h"
#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace platform::display {

namespace win = platform::win;

namespace {

// The grey behind the whole window, the push buttons and the combo box's drop button.
constexpr double kFace[3] = {0.83, 0.82, 0.78};

void rgb(cairo_t* cr, double r, double g, double b) { cairo_set_source_rgb(cr, r, g, b); }

// Uses whatever colour was set last, and leaves no path behind for a later stroke.
void fill(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A raised (or sunken) edge, one pixel each side.
void edge(cairo_t* cr, double x, double y, double w, double h, bool sunken) {
  // A line of width 1 is centred on its path, so the half pixels put it on exactly one row or
  // column; on whole numbers it would smear over two. The top and left are stroked first, then the
  // bottom and right, with light and dark swapped for a sunken edge. The last colour and the line
  // width stay set, so callers choose their colour again afterwards.
  cairo_set_line_width(cr, 1);
  sunken ? rgb(cr, 0.5, 0.5, 0.5) : rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x + 0.5, y + h - 0.5);
  cairo_line_to(cr, x + 0.5, y + 0.5);
  cairo_line_to(cr, x + w - 0.5, y + 0.5);
  cairo_stroke(cr);
  sunken ? rgb(cr, 1, 1, 1) : rgb(cr, 0.25, 0.25, 0.25);
  cairo_move_to(cr, x + w - 0.5, y + 0.5);
  cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
  cairo_line_to(cr, x + 0.5, y + h - 0.5);
  cairo_stroke(cr);
}

enum class Align { Left, Center, Right };

// Below this a kanji is no longer legible.
constexpr double kSmallestText = 9;

// Text (Shift-JIS) in a box, lines split at "\n", vertically centred for
// one line; "&" marks a mnemonic and is not drawn.
void text(cairo_t* cr, const std::string& sjis, double x, double y, double w, double h, Align align,
          bool mnemonic = true) {
  // "&Open" becomes "Open" and "R&&D" becomes "R&D"; a lone "&" at the end is dropped. Going byte
  // by byte is sound in Shift-JIS, because the second byte of a character is 0x40 or more and
  // cannot be "&" or a line feed.
  std::string plain;
  for (size_t i = 0; i < sjis.size(); ++i) {
    if (mnemonic && sjis[i] == '&') {
      if (i + 1 < sjis.size() && sjis[i + 1] == '&') plain += sjis[++i];
      continue;
    }
    plain += sjis[i];
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // Runs at least once, so an empty string gives one empty line and `lines` is never empty. A "\r"
  // before the break is taken off.
  for (;;) {
    size_t nl = plain.find('\n', start);
    std::string line = plain.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cairo takes UTF-8, so each line is converted after the split.
    lines.push_back(platform::codepage::to_utf8(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  // A label wider than its place (this face is wider than the one the
  // dialogs were laid out for) is drawn smaller, with a margin each side,
  // rather than cut off or touching the edges.
  const double room = w - (align == Align::Center ? 8 : 4);
  double widest = 0;
  for (const auto& line : lines) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, line.c_str(), &te);
    widest = std::max(widest, te.x_advance);
  }
  if (widest > room && room > 0) cairo_set_font_size(cr, std::max(kSmallestText, 12 * room / widest));
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double total = fe.height * static_cast<double>(lines.size());
  double top = lines.size() == 1 ? y + (h - fe.height) / 2 : y + 2;
  (void)total;
  // A clip can only be narrowed, so it is undone by the restore; otherwise everything drawn later
  // would stay inside this box.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (size_t i = 0; i < lines.size(); ++i) {
    cairo_text_extents_t te;
    // Measured again, since the size may have changed since the first pass.
    cairo_text_extents(cr, lines[i].c_str(), &te);
    double tx = align == Align::Left ? x + 2 : align == Align::Center ? x + (w - te.x_advance) / 2 : x + w - te.x_advance - 2;
    cairo_move_to(cr, tx, top + fe.ascent + fe.height * static_cast<double>(i));
    cairo_show_text(cr, lines[i].c_str());
  }
  cairo_restore(cr);
}

// The width text() gives a single line.
double text_width(cairo_t* cr, const std::string& sjis) {
  // Measures at size 12, before any shrinking by text(); the restore gives the caller its font
  // back.
  cairo_save(cr);
  cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_text_extents_t te;
  std::string utf8 = platform::codepage::to_utf8(sjis);
  cairo_text_extents(cr, utf8.c_str(), &te);
  cairo_restore(cr);
  return te.x_advance;
}

// A list box row, each TAB taking the text on to the list's next tab stop.
void list_row(cairo_t* cr, HWND wnd, const std::string& item, double y, double w, double row) {
  // `x` is where the current piece starts. After each piece the list itself is asked for the next
  // stop past the piece's end, so the stops stay the list's own affair: a first piece 30 wide ends
  // at 32, and 32 is what is sent.
  double x = 0;
  size_t start = 0;
  for (;;) {
    size_t tab = item.find('\t', start);
    std::string piece = item.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    // A piece beyond the right edge is not drawn, but the loop still runs to the last piece. "&"
    // is plain text in list items.
    if (x < w - 4) text(cr, piece, 2 + x, y, w - 4 - x, row, Align::Left, false);
    if (tab == std::string::npos) return;
    // text() leaves 2 pixels before a line.
    double end = x + 2 + text_width(cr, piece);
    x = static_cast<double>(win::send_message(wnd, win::WMX_NEXT_TAB_STOP, static_cast<WPARAM>(end), 0));
    start = tab + 1;
  }
}

// The two message numbers let list boxes and combo boxes share this. A length of 0 or less covers
// both an empty item and the error value for a bad index.
std::string list_item(HWND wnd, UINT get_len, UINT get_text, int index) {
  LRESULT len = win::send_message(wnd, get_len, static_cast<WPARAM>(index), 0);
  if (len <= 0) return {};
  // The control writes a closing NUL after the text, so the buffer is one byte longer and is cut
  // back afterwards.
  std::string buf(static_cast<size_t>(len) + 1, '\0');
  win::send_message(wnd, get_text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(static_cast<size_t>(len));
  return buf;
}

// The dotted rectangle a control with the focus shows.
void focus_rect(cairo_t* cr, double x, double y, double w, double h) {
  const double dash[] = {1, 1};
  cairo_set_dash(cr, dash, 2, 0);
  rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_stroke(cr);
  // Back to solid lines; without this every later stroke on the context would be dotted. The
  // colour stays black.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Chooses the look by window class and asks the control for its state by messages, so the
// control's own handlers run while it is painted. A class not listed draws nothing and leaves what
// lies beneath.
void draw_builtin(cairo_t* cr, HWND wnd, double w, double h) {
  std::string cls = win::get_class_name(wnd);
  DWORD style = static_cast<DWORD>(win::get_window_long(wnd, win::GWL_STYLE));
  std::string caption = win::get_window_text(wnd);
  bool enabled = win::is_window_enabled(wnd);
  // Must be called after fill() and edge() and right before the text, since those leave their own
  // colours set.
  auto ink = [&] { enabled ? rgb(cr, 0, 0, 0) : rgb(cr, 0.5, 0.5, 0.5); };
  if (cls == win::kButtonClass) {
    // Button types are numbers within the mask and not single flags, so they are compared whole.
    DWORD type = style & win::BS_TYPEMASK;
    if (type == win::BS_GROUPBOX) {
      rgb(cr, 0.5, 0.5, 0.5);
      // The frame's top line, at 6.5, runs through the middle of the 13 pixel caption strip.
      cairo_rectangle(cr, 0.5, 6.5, w - 1, h - 7);
      cairo_stroke(cr);
      ink();
      text(cr, caption, 8, 0, w - 16, 13, Align::Left);
      return;
    }
    bool check = type == win::BS_CHECKBOX || type == win::BS_AUTOCHECKBOX || type == win::BS_3STATE ||
                 type == win::BS_AUTO3STATE;
    bool radio = type == win::BS_RADIOBUTTON || type == win::BS_AUTORADIOBUTTON;
    if (check || radio) {
      // The box is centred on the height: with h = 20 it starts at 4. The mark is 6 pixels square,
      // 3 in from each side.
      double box = 12, by = (h - box) / 2;
      rgb(cr, 1, 1, 1);
      fill(cr, 1, by, box, box);
      edge(cr, 1, by, box, box, true);
      // Any state but 0 draws the mark, so the third state of a 3-state box looks the same as
      // checked.
      if (win::send_message(wnd, win::BM_GETCHECK, 0, 0)) {
        rgb(cr, 0, 0, 0);
        fill(cr, 4, by + 3, box - 6, box - 6);
      }
      ink();
      text(cr, caption, box + 4, 0, w - box - 4, h, Align::Left);
      // Goes round the caption with a little margin, but never past the control's right edge.
      if (win::get_focus() == wnd) focus_rect(cr, box + 2, 1, std::min(w - box - 2, text_width(cr, caption) + 4), h - 2);
      return;
    }
    // Every remaining button type gets the push button look.
    rgb(cr, kFace[0], kFace[1], kFace[2]);
    fill(cr, 0, 0, w, h);
    edge(cr, 0, 0, w, h, false);
    // The black frame is drawn over the outermost pixel of the raised edge.
    if (type == win::BS_DEFPUSHBUTTON) {
      rgb(cr, 0, 0, 0);
      cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
      cairo_stroke(cr);
    }
    ink();
    text(cr, caption, 0, 0, w, h, Align::Center);
    if (win::get_focus() == wnd) focus_rect(cr, 3, 3, w - 6, h - 6);
    return;
  }
  if (cls == win::kStaticClass) {
    if ((style & 0xF) == win::SS_ICON) {
      draw_standard_icon(cr, caption, w, h);
      return;
    }
    ink();
    // The low two bits hold the alignment; what is neither centre nor right is drawn left.
    DWORD a = style & 0x3;
    text(cr, caption, 0, 0, w, std::min(h, 16.0) < h ? h : h, a == win::SS_CENTER ? Align::Center : a == win::SS_RIGHT ? Align::Right : Align::Left,
         !(style & win::SS_NOPREFIX));
    return;
  }
  if (cls == win::kEditClass) {
    rgb(cr, 1, 1, 1);
    fill(cr, 0, 0, w, h);
    edge(cr, 0, 0, w, h, true);
    ink();
    // One star for each byte of the text.
    std::string shown = (style & win::ES_PASSWORD) ? std::string(caption.size(), '*') : caption;
    text(cr, shown, 2, 0, w - 4, h, Align::Left, false);
    if (win::get_focus() == wnd) {
      rgb(cr, 0, 0, 0);
      // A bar at the right edge shows the focus; it does not follow the place of typing.
      fill(cr, w - 3, 3, 1, h - 6);
    }
    return;
  }
  if (cls == win::kListBoxClass || cls == win::kComboBoxClass) {
    rgb(cr, 1, 1, 1);
    fill(cr, 0, 0, w, h);
    edge(cr, 0, 0, w, h, true);
    bool list = cls == win::kListBoxClass;
    UINT get_len = list ? win::LB_GETTEXTLEN : win::CB_GETLBTEXTLEN;
    UINT get_text = list ? win::LB_GETTEXT : win::CB_GETLBTEXT;
    int count = static_cast<int>(win::send_message(wnd, list ? win::LB_GETCOUNT : win::CB_GETCOUNT, 0, 0));
    int sel = static_cast<int>(win::send_message(wnd, list ? win::LB_GETCURSEL : win::CB_GETCURSEL, 0, 0));
    bool focused = win::get_focus() == wnd;
    // Only the box itself is drawn here, at most 20 pixels high. Its dropped list comes from
    // compose_window(), last of all, so that no other control covers it.
    if (!list) {
      // The chosen text shows selected while the box has the focus.
      if (focused) {
        rgb(cr, 0, 0, 0.5);
        fill(cr, 3, 3, w - 6, std::min(h, 20.0) - 6);
        rgb(cr, 1, 1, 1);
      } else {
        ink();
      }
      // With nothing chosen the window text is shown. The width w - 22 from 4 on ends at w - 18,
      // just where the button begins in a box 20 or more high: bh = 16, bx = w - 18.
      text(cr, sel >= 0 ? list_item(wnd, get_len, get_text, sel) : caption, 4, 0, w - 22, std::min(h, 20.0),
           Align::Left, false);
      if (focused) focus_rect(cr, 2, 2, w - 4, std::min(h, 20.0) - 4);
      // The button that drops the list.
      double bh = std::min(h, 20.0) - 4, bx = w - bh - 2;
      // A simple combo box has no button to drop its list, and a very narrow one has no place for
      // it.
      if (bx > 2 && (style & 0x3) != win::CBS_SIMPLE) {
        rgb(cr, kFace[0], kFace[1], kFace[2]);
        fill(cr, bx, 2, bh, bh);
        edge(cr, bx, 2, bh, bh, false);
        ink();
        cairo_move_to(cr, bx + bh * 0.3, 2 + bh * 0.4);
        cairo_line_to(cr, bx + bh * 0.7, 2 + bh * 0.4);
        cairo_line_to(cr, bx + bh * 0.5, 2 + bh * 0.65);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      return;
    }
    int top = static_cast<int>(win::send_message(wnd, win::LB_GETTOPINDEX, 0, 0));
    const double row = 16;
    // Only whole rows are drawn: a height of 50 holds three rows of 16, a height of 47 two. `i`
    // counts items and `r` the rows on screen.
    for (int i = std::max(top, 0), r = 0; i < count && (r + 1) * row <= h; ++i, ++r) {
      if (i == sel) {
        rgb(cr, 0, 0, 0.5);
        fill(cr, 2, 2 + r * row, w - 4, row);
        rgb(cr, 1, 1, 1);
      } else {
        ink();
      }
      list_row(cr, wnd, list_item(wnd, get_len, get_text, i), 2 + r * row, w, row);
      // With no item chosen, the first row shown carries the focus rectangle, so a focused list
      // can be told apart.
      if (focused && (i == sel || (sel < 0 && r == 0))) focus_rect(cr, 2, 2 + r * row, w - 4, row);
    }
    // An empty list has no row to mark, so the rectangle goes where the first one would be.
    if (focused && count == 0) focus_rect(cr, 2, 2, w - 4, std::min(h - 4, row));
    return;
  }
  if (cls == win::kProgressClass) {
    rgb(cr, 1, 1, 1);
    fill(cr, 0, 0, w, h);
    edge(cr, 0, 0, w, h, true);
    LRESULT pos = win::send_message(wnd, win::PBM_GETPOS, 0, 0);
    // A wParam of 1 asks for the low end of the range, 0 for the high end.
    LRESULT lo = win::send_message(wnd, win::PBM_GETRANGE, 1, 0);
    LRESULT hi = win::send_message(wnd, win::PBM_GETRANGE, 0, 0);
    // An empty range would divide by zero, and std::clamp needs its bounds in order. With range 0
    // to 200, position 50 and w = 104, the bar is 100 * 50 / 200 = 25 wide.
    if (hi > lo) {
      rgb(cr, 0, 0, 0.5);
      fill(cr, 2, 2, (w - 4) * static_cast<double>(std::clamp(pos, lo, hi) - lo) / static_cast<double>(hi - lo), h - 4);
    }
  }
}

// The window (its client area at the context's origin) and its children.
void draw_tree(cairo_t* cr, HWND wnd, double w, double h) {
  // The clip adds to those of the windows above, so a child cannot draw outside its parent's
  // client area, however deep it lies.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  // A window's own surface comes first; the plain look is only for windows where there was none to
  // paint.
  if (!platform::gdi::paint_window_surface(wnd, cr, 0, 0)) draw_builtin(cr, wnd, w, h);
  auto children = win::child_windows(wnd);
  // The first child is topmost: draw from the bottom up.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    HWND child = *it;
    // A hidden child takes its whole subtree with it.
    if (!win::is_window_visible(child)) continue;
    RECT r{};
    win::get_window_rect(child, &r);
    // Window rectangles are in screen coordinates, while the context's origin is this window's
    // client corner.
    POINT at{r.left, r.top};
    win::screen_to_client(wnd, &at);
    RECT c{};
    win::get_client_rect(child, &c);
    POINT corigin{0, 0};
    win::client_to_screen(child, &corigin);
    cairo_save(cr);
    // Moves in two steps: first to the child's outer corner, where the border is drawn, then to
    // its client corner, where its content starts. With the child at 100 and its client area at
    // 102, the second step is 2.
    cairo_translate(cr, at.x, at.y);
    double cw = r.right - r.left, ch = r.bottom - r.top;
    // A child's border: what its style asks for, around its client area.
    if (corigin.x != r.left || corigin.y != r.top) edge(cr, 0, 0, cw, ch, true);
    cairo_translate(cr, corigin.x - r.left, corigin.y - r.top);
    draw_tree(cr, child, c.right, c.bottom);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

// The first combo box among the visible descendants of `wnd` whose list
// is dropped down (0: none).
HWND dropped_combo(HWND wnd) {
  // Looks at each child before that child's own children and stops at the first match.
  for (HWND c : win::child_windows(wnd)) {
    if (!win::is_window_visible(c)) continue;
    if (win::get_class_name(c) == win::kComboBoxClass && win::send_message(c, win::CB_GETDROPPEDSTATE, 0, 0))
      return c;
    if (HWND inner = dropped_combo(c)) return inner;
  }
  return 0;
}

// `place` is in the top-level window's full rectangle, so the context must stand at the window's
// corner and not at its client area.
void draw_dropped_list(cairo_t* cr, const DroppedList& list) {
  HWND combo = list.combo;
  int sel = static_cast<int>(win::send_message(combo, win::CB_GETCURSEL, 0, 0));
  double x = list.place.left, y = list.place.top;
  double lw = list.place.right - list.place.left, lh = list.place.bottom - list.place.top;
  rgb(cr, 1, 1, 1);
  fill(cr, x, y, lw, lh);
  cairo_set_line_width(cr, 1);
  rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, x + 0.5, y + 0.5, lw - 1, lh - 1);
  cairo_stroke(cr);
  // dropped_list() has kept `first` and `rows` within the item count; with no items only the frame
  // is drawn.
  for (int r = 0; r < list.rows; ++r) {
    int i = list.first + r;
    double ry = y + 1 + r * list.row;
    if (i == sel) {
      rgb(cr, 0, 0, 0.5);
      fill(cr, x + 1, ry, lw - 2, list.row);
      rgb(cr, 1, 1, 1);
    } else {
      rgb(cr, 0, 0, 0);
    }
    text(cr, list_item(combo, win::CB_GETLBTEXTLEN, win::CB_GETLBTEXT, i), x + 2, ry, lw - 4, list.row,
         Align::Left, false);
  }
}

}  // namespace

// Works out the list's place anew from the combo box at each call and keeps nothing, so the result
// holds only until the box or the window changes.
DroppedList dropped_list(HWND top) {
  DroppedList list;
  HWND combo = dropped_combo(top);
  if (!combo) return list;
  RECT frame{}, box{}, all{};
  win::get_window_rect(top, &frame);
  win::get_window_rect(combo, &box);
  win::send_message(combo, win::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&all));
  int count = static_cast<int>(win::send_message(combo, win::CB_GETCOUNT, 0, 0));
  int sel = static_cast<int>(win::send_message(combo, win::CB_GETCURSEL, 0, 0));
  list.combo = combo;
  // At least 1, because it is divided by below.
  list.row = std::max(1, static_cast<int>(win::send_message(combo, win::CB_GETITEMHEIGHT, 0, 0)));
  // As many rows as the asked height holds, at least one, at most every item.
  int fits = std::max(1, (static_cast<int>(all.bottom - box.bottom) - 2) / list.row);
  // With 82 pixels asked below the box and rows of 16, (82 - 2) / 16 = 5 rows fit, the 2 being the
  // border. Three items then give 3 rows, none gives 0.
  list.rows = std::min(count, fits);
  // The first row is held back so that the last rows are filled: 10 items in 4 rows start at 6 at
  // the latest.
  list.first = std::clamp(static_cast<int>(win::send_message(combo, win::CB_GETTOPINDEX, 0, 0)), 0,
                          std::max(0, count - list.rows));
  // Brings the chosen item into view: with 5 rows from 0 and item 7 chosen, the list starts at 3
  // and shows 3 to 7.
  if (sel >= 0 && sel < list.first) list.first = sel;
  if (sel >= list.first + list.rows) list.first = sel - list.rows + 1;
  // An empty list still stands one row high.
  int height = std::max(1, list.rows) * list.row + 2;
  int top_y = box.bottom - frame.top;
  // Over the box where the window has no room below it.
  if (box.bottom + height > frame.bottom && box.top - height >= frame.top) top_y = box.top - frame.top - height;
  list.place = {box.left - frame.left, top_y, box.right - frame.left, top_y + height};
  return list;
}

// The order is what puts things on top: face and edge, caption, the tree of windows, and the
// dropped list over all of them.
void compose_window(cairo_t* cr, HWND top, bool keyboard) {
  RECT r{};
  win::get_window_rect(top, &r);
  double w = r.right - r.left, h = r.bottom - r.top;
  rgb(cr, kFace[0], kFace[1], kFace[2]);
  fill(cr, 0, 0, w, h);
  edge(cr, 0, 0, w, h, false);
  POINT origin{0, 0};
  win::client_to_screen(top, &origin);
  // The width of the left border, and the height of all that lies above the client area.
  double ox = origin.x - r.left, oy = origin.y - r.top;
  DWORD style = static_cast<DWORD>(win::get_window_long(top, win::GWL_STYLE));
  // WS_CAPTION is made of two style bits, and a window with a mere border has one of them, so both
  // must be set.
  if ((style & win::WS_CAPTION) == win::WS_CAPTION && oy > 2) {
    bool active = keyboard && win::get_active_window() == top;
    active ? rgb(cr, 0.04, 0.14, 0.42) : rgb(cr, 0.5, 0.5, 0.5);
    // Takes the top border to be as thick as the side one: ox = 3 and oy = 24 leave 21, held to
    // 18, so the bar runs from 6 to 24 and touches the client area.
    double ch = std::min(oy - ox, 18.0);
    fill(cr, ox, oy - ch, w - 2 * ox, ch);
    rgb(cr, 1, 1, 1);
    text(cr, win::get_window_text(top), ox + 2, oy - ch, w - 2 * ox - 4, ch, Align::Left, false);
  }
  RECT c{};
  win::get_client_rect(top, &c);
  cairo_save(cr);
  // Only the tree is drawn from the client corner; the restore brings back the window's corner for
  // the list.
  cairo_translate(cr, ox, oy);
  draw_tree(cr, top, c.right, c.bottom);
  cairo_restore(cr);
  // A dropped combo box list lies over the window (clipped to it).
  if (DroppedList list = dropped_list(top); list.combo) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    draw_dropped_list(cr, list);
    cairo_restore(cr);
  }
}

}  // namespace platform::display
