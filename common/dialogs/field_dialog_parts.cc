/*
 * Builds the label and input items of the field dialogs and handles the text typed into them. An
 * input's limits and modes are set twice, in the template's state by field_input and on the live
 * control by prepare_field, so a change belongs in both. Accepted text is padded with blanks in a
 * FieldStore, cut again for use, and copied out by hand_back within the caller's buffer size.
 */
#include "common/dialogs/field_dialog_parts.h"

#include <cstring>

#include "common/dialogs/modal_template.h"
#include "common/dialogs/olec_template.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/win/controls/controls.h"
#include "platform/win/styles.h"

namespace pw = platform::win;

namespace yorb32 {

// The blanks cover the 20 characters only; the extra last byte stays zero and ends the text.
void FieldStore::blanks() {
  bytes.fill('\0');
  std::memset(bytes.data(), ' ', kFieldStoreSize);
}

void FieldStore::take(const std::string& text) {
  // Blanking first keeps the tail of an earlier, longer text from showing behind a shorter one:
  // "AB" is stored as "AB" and 18 blanks.
  blanks();
  std::string_view front = yorb::runtime::cut_to(text, kFieldStoreSize);
  std::memcpy(bytes.data(), front.data(), front.size());
}

// Blanks typed at the end are lost together with the padding, and a wiped or all-blank store gives
// an empty string.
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
  // 12 points: the form controls' own size, so their texts fit the fields.
  return modal_template(caption, cx, cy, "ＭＳ 明朝", 12, true);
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

void hand_back(char* buffer, const std::string& text) { yorb::runtime::copy_bounded(text, buffer, kCallerBufferSize); }

}  // namespace yorb32
