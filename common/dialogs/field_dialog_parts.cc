#include "common/dialogs/field_dialog_parts.h"

#include <cstring>

#include "common/dialogs/olec_template.h"
#include "platform/win/controls/controls.h"
#include "platform/win/styles.h"

namespace pw = platform::win;

namespace yorb32 {

void FieldStore::blanks() {
  bytes.fill('\0');
  std::memset(bytes.data(), ' ', kFieldStoreSize);
}

void FieldStore::take(const std::string& text) {
  blanks();
  std::memcpy(bytes.data(), text.data(), std::min<size_t>(text.size(), kFieldStoreSize));
}

std::string FieldStore::cut() const {
  std::string s(bytes.data(), strnlen(bytes.data(), kFieldStoreSize));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

pw::DialogItem field_label(int id, int x, int y, int cx, int cy, const std::string& caption, int16_t bevel) {
  auto st = field_dialog_state(olec::OlecKind::Item, "ＭＳ 明朝", 12, 1, bevel, 4);
  st.text = caption;
  return olec_item(olec::OlecKind::Item, id, x, y, cx, cy, st);
}

pw::DialogItem field_input(int id, int x, int y, int cx, int cy, bool masked) {
  auto st = field_dialog_state(olec::OlecKind::Input, "ＭＳ 明朝", 12, 0, 2, 1);
  st.max_cnt_i = 20;
  st.max_cnt_d = 0;
  st.clr_cnt = 20;
  st.shift = 1;
  st.mode = 2;
  // Text in the background colour: the field shows it masked.
  if (masked) st.fore_color = st.back_color;
  return olec_item(olec::OlecKind::Input, id, x, y, cx, cy, st, pw::WS_TABSTOP);
}

pw::DialogTemplate field_dialog_template(const char* caption, int cx, int cy) {
  pw::DialogTemplate t;
  t.caption = caption;
  t.style = pw::WS_POPUP | pw::WS_VISIBLE | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME | pw::DS_SETFONT |
            pw::DS_CENTER;
  t.cx = cx;
  t.cy = cy;
  t.font_face = "ＭＳ 明朝";
  t.font_points = 12;  // the form controls' own size, so their texts fit their cells
  return t;
}

void prepare_field(HWND dlg, int id) {
  auto f = CYorbOLECInput::FromDlgItem(dlg, id);
  f.SetMaxCntI(20);
  f.SetMaxCntD(0);
  f.SetClrCnt(20);
  f.SetShift(1);
  f.SetMode(2);
  f.SetPrvItemCtrl(nullptr);
  f.SetEndingCtrl(nullptr);
  f.SetPrvPageCtrl(nullptr);
  f.SetNxtPageCtrl(nullptr);
  f.SetID(static_cast<int16_t>(id));
  f.SetText("");
}

void hand_back(char* buffer, const std::string& text) {
  size_t n = std::min(text.size(), kCallerBufferSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace yorb32
