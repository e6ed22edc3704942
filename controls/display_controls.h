// The five display controls: guide button (Action), prompt strip (Cmd),
// field label (Item), value display (Output) and caption panel (Panel).
// They draw inside the common frame and report clicks; no keyboard.
#pragma once
#include "controls/control_base.h"

namespace yorbolec {

class DisplayControl : public ControlBase {
 public:
  explicit DisplayControl(Kind kind) : ControlBase(kind) {}

 protected:
  void on_draw(HDC dc, const RECT& bounds) override;
  void on_mouse_move(POINT pt) override;
  int16_t click_number() const override;

 private:
  void draw_guide_button(HDC dc, const RECT& r, int inset);
  void draw_rows(HDC dc, const RECT& r, int inset);
  // A smaller size of the font for a row wider than `width` (0: it fits).
  HFONT fitting_row_font(HDC dc, const std::string& part, int width) const;
};

// Cmd and Panel draw their caption in a "ＭＳ 明朝" font of their own: 20
// pixels high when the desktop's right edge is at 1024, else 16.
int own_caption_font_height();

}  // namespace yorbolec
