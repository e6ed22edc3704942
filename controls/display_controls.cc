// Drawing and clicks of the display controls.
#include "controls/display_controls.h"

#include <algorithm>

#include "controls/click_cursor.h"
#include "controls/drawing.h"
#include "controls/guide_labels.h"
#include "platform/gdi/gdi.h"
#include "platform/win/geometry.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace yorbolec {

namespace g = platform::gdi;
namespace win = platform::win;

int own_caption_font_height() {
  RECT d{};
  win::get_window_rect(win::get_desktop_window(), &d);
  return d.right == 1024 ? 20 : 16;
}

namespace {

// Below this a kanji is no longer legible: a caption that does not fit
// even then is cut as it stands.
constexpr int kSmallestCaptionHeight = 12;
// A prompt ends clear of its strip's edge, not on it.
constexpr int kCaptionClearance = 4;

// Selects the own caption font for `caption` in a strip `width` pixels
// wide: the height by the desktop, or a smaller one where the caption
// would not fit between the insets (a prompt is read whole); sets the
// inset measured in it. The caller deletes the font.
HFONT select_fitting_caption_font(HDC dc, const std::string& caption, int width, int* inset) {
  for (int height = own_caption_font_height();; --height) {
    HFONT font = create_mincho_font(height);
    HGDIOBJ previous = g::select_object(dc, font);
    *inset = 2 * (sample_width(dc) / 40);
    SIZE s{0, 0};
    g::get_text_extent_point(dc, caption.c_str(), static_cast<int>(caption.size()), &s);
    if (s.cx <= width - 2 * *inset - 2 * kCaptionClearance || height <= kSmallestCaptionHeight) return font;
    g::select_object(dc, previous);  // a selected font is not deleted
    g::delete_object(font);
  }
}

}  // namespace

int16_t DisplayControl::click_number() const {
  // The prompt strip reports its place in the dialog, the others their ID.
  if (kind() == Kind::Cmd) return static_cast<int16_t>(win::get_dlg_ctrl_id(window()));
  return ControlBase::click_number();
}

void DisplayControl::on_mouse_move(POINT) {
  if (kind() == Kind::Output && prop(dispid::ClickFlag) != 0) set_click_cursor();
}

void DisplayControl::on_draw(HDC dc, const RECT& r) {
  int b = prop(dispid::BevelWidth);
  draw_frame(dc, r, translate_color(back_color()), prop(dispid::BorderType), b);
  g::set_text_color(dc, translate_color(fore_color()));
  g::set_bk_mode(dc, g::TRANSPARENT);
  HFONT font = create_font(this->font());
  HGDIOBJ old_font = g::select_object(dc, font);
  HFONT own = 0;
  int inset = 0;
  if (kind() == Kind::Cmd || kind() == Kind::Panel)
    own = select_fitting_caption_font(dc, caption(), r.right - r.left, &inset);
  else
    inset = 2 * (sample_width(dc) / 40);
  UINT format = alignment_format(prop(dispid::Alignment));
  switch (kind()) {
    case Kind::Action: draw_guide_button(dc, r, inset); break;
    case Kind::Cmd:
    case Kind::Panel: {
      RECT t{r.left + inset, r.top + b, r.right - inset, r.bottom - b};
      g::draw_text(dc, caption().c_str(), static_cast<int>(caption().size()), &t, format);
      break;
    }
    default: draw_rows(dc, r, inset); break;
  }
  g::select_object(dc, old_font);
  g::delete_object(font);
  if (own) g::delete_object(own);
}

void DisplayControl::draw_guide_button(HDC dc, const RECT& r, int inset) {
  int b = prop(dispid::BevelWidth);
  UINT format = alignment_format(prop(dispid::Alignment));
  int left = r.left + inset + b, right = r.right - inset;
  int y0 = r.top + 2 * b, y_end = r.bottom - b;
  int h = (r.bottom - b) - (r.top + b);
  const GuideLabel* label = find_guide_label(caption());
  auto row = [&](int top, int bottom, const char* text) {
    RECT t{left, top, right, bottom};
    g::draw_text(dc, text, -1, &t, format);
  };
  if (h >= 27) {
    int t = (y_end - y0 + 1) / 3;
    row(y0, y0 + t, caption().c_str());
    g::set_text_color(dc, g::rgb(0, 0, 255));
    if (label) {
      row(y0 + t, y0 + 2 * t, label->three_row2);
      row(y0 + 2 * t, y_end, label->three_row3);
    }
  } else {
    int t = (y_end - y0 + 1) / 2;
    row(y0, y0 + t, caption().c_str());
    g::set_text_color(dc, g::rgb(0, 0, 255));
    if (label) row(y0 + t, y_end, label->two_row);
  }
}

void DisplayControl::draw_rows(HDC dc, const RECT& r, int inset) {
  int b = prop(dispid::BevelWidth);
  RECT box{r.left + inset, r.top + b, r.right - inset, r.bottom - b};
  int n = prop(dispid::Line);
  if (n <= 0) return;
  const std::string& text = caption();
  int row_height = (box.bottom - box.top) / n;
  int piece = static_cast<int>(text.size()) / n;
  UINT format = alignment_format(prop(dispid::Alignment));
  for (int k = 1; k <= n; ++k) {
    RECT t{box.left, box.top + (k - 1) * row_height, box.right, box.top + k * row_height};
    size_t start = static_cast<size_t>((k - 1) * piece);
    std::string part = start < text.size() ? text.substr(start, static_cast<size_t>(piece)) : std::string();
    // Pieces are cut from the caption itself; Output then shows each "&"
    // as it stands (doubling first would push the caption's last bytes
    // out of the pieces), while Item lets "&" mark the next character.
    if (kind() == Kind::Output) part = double_ampersands(part);
    HFONT smaller = fitting_row_font(dc, part, t.right - t.left);
    HGDIOBJ previous = smaller ? g::select_object(dc, smaller) : HGDIOBJ{};
    g::draw_text(dc, part.c_str(), static_cast<int>(part.size()), &t, format);
    if (smaller) {
      g::select_object(dc, previous);
      g::delete_object(smaller);
    }
  }
}

HFONT DisplayControl::fitting_row_font(HDC dc, const std::string& part, int width) const {
  SIZE s{0, 0};
  g::get_text_extent_point(dc, part.c_str(), static_cast<int>(part.size()), &s);
  if (s.cx <= width || s.cx <= 0 || width <= 0) return 0;
  // A row wider than its place (a dialog made smaller to fit a small
  // screen) is drawn in a smaller size of its font, down to the smallest
  // legible one, rather than cut off.
  platform::com::FontDesc f = font();
  constexpr int64_t kSmallestSize = 90000;  // 9 points: 12 pixels
  if (f.size_cy <= kSmallestSize) return 0;
  f.size_cy = std::max<int64_t>(kSmallestSize, f.size_cy * width / s.cx);
  return create_font(f);
}

}  // namespace yorbolec
