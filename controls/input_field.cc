// Input fields: arming, focus, drawing, the caret and the commit.
#include "controls/input_field.h"

#include <algorithm>
#include <cstdio>

#include "controls/click_cursor.h"
#include "controls/drawing.h"
#include "platform/codepage/sjis.h"
#include "platform/gdi/gdi.h"
#include "platform/win/caret.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/ime.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorbolec {

namespace g = platform::gdi;
namespace win = platform::win;
using com::Variant;

namespace {

// Carries a field from focus to commit. An armed field that gains the focus sets the input method,
// labels its linked buttons and creates the caret; an unarmed one passes the focus to its parent.
// Endings go through commit_with, which leaves the result in ActFlag for send_event_return to
// read, and that method resets the editing state, clears the buttons, disarms the field and then
// fires the event. Drawing and caret placement share one cell calculation and the font metrics
// kept in m_tm_height and m_tm_ave_width, so they have to change together.
struct Link {
  com::DISPID id;
  uint16_t bit;
  const char* label;
};

// In the order the field writes them on focus and clears them on commit.
const Link kLinks[] = {
    {dispid::PrvItemCtrl, PRVITEM, "戻る"}, {dispid::EndingCtrl, ENDING, "終了"},
    {dispid::PrvPageCtrl, PRVPAGE, "前㌻"}, {dispid::NxtPageCtrl, NXTPAGE, "次㌻"},
    {dispid::ClrItemCtrl, CLRITEM, "ｸﾘｱｰ"}, {dispid::OkItemCtrl, OKITEM, "ＯＫ"},
    {dispid::ModItemCtrl, MODITEM, "訂正"}, {dispid::CanItemCtrl, CANITEM, "取消"},
    {dispid::PrlItemCtrl, PRLITEM, "↑"},   {dispid::NxlItemCtrl, NXLITEM, "↓"},
};

// The conversion mode each Shift value asks for (0: leave it alone).
DWORD ime_mode_for(int shift) {
  // Values 0 and 1 reach the default, and on_set_focus then leaves the input method untouched.
  switch (shift) {
    case 2: return win::IME_CMODE_FULLSHAPE;
    case 3:
    case 9: return win::IME_CMODE_NATIVE | win::IME_CMODE_KATAKANA;
    case 4:
    case 10: return win::IME_CMODE_NATIVE | win::IME_CMODE_KATAKANA | win::IME_CMODE_FULLSHAPE;
    case 5:
    case 6:
    case 7:
    case 8: return win::IME_CMODE_NATIVE | win::IME_CMODE_FULLSHAPE;
    default: return 0;
  }
}

}  // namespace

InputField::InputField(Kind kind) : ControlBase(kind), m_log(kind == Kind::Input1) {}

InputField::~InputField() {
  if (kind() == Kind::Input1 && !masked())
    m_log.line("[CYorbOLECInput1Ctrl] Start ~YorbOLECInput1Ctrl()\n", false);
}

void InputField::trace(const char* step, bool start) {
  m_log.step(prop(dispid::InputID), step, start, masked());
}

void InputField::on_reset() {
  m_armed = false;
  m_caret = 0;
  m_point_typed = false;
  m_lead = -1;
  if (caption().size() >= kWorkSize) set_caption(accepted_text(caption()));
}

std::string InputField::accepted_text(std::string text) const {
  // A text longer than the work copy is cut on a character boundary.
  return cut_to(std::move(text), kWorkSize - 1);
}

void InputField::on_destroy() {
  // A thread has one caret at a time, so without the owner test this would destroy the caret of
  // another field.
  if (win::caret_state().owner == window()) win::destroy_caret();
}

void InputField::on_act_flag_set() { m_armed = true; }

LRESULT InputField::on_get_dlg_code() {
  trace("OnGetDlgCode", true);
  trace("OnGetDlgCode", false);
  // Without these flags a dialog would keep Tab, Enter, Escape and the arrows for its own
  // navigation and the key handlers would not see them.
  return win::DLGC_WANTARROWS | win::DLGC_WANTALLKEYS;
}

bool InputField::on_lbutton_down(POINT pt) {
  if (kind() == Kind::Input1) {
    // Arming has to come before the focus call, because on_set_focus sends the focus of an unarmed
    // field to the parent.
    m_armed = true;
    win::set_focus(window());
  }
  return ControlBase::on_lbutton_down(pt);
}

void InputField::on_mouse_move(POINT) {
  if (kind() != Kind::CmdIn && prop(dispid::ClickFlag) != 0) set_click_cursor();
}

std::string InputField::display_text() const {
  if (!masked()) return double_ampersands(caption());
  std::string out = caption();
  // The loop goes byte by byte, so a double-byte character shows as two asterisks and the drawn
  // width still matches the text; blanks stay blank.
  for (char& c : out)
    if (c != ' ') c = '*';
  return out;
}

void InputField::on_draw(HDC dc, const RECT& r) {
  int b = prop(dispid::BevelWidth);
  draw_frame(dc, r, translate_color(back_color()), prop(dispid::BorderType), b);
  g::set_text_color(dc, masked() ? g::rgb(0, 0, 0) : translate_color(fore_color()));
  g::set_bk_mode(dc, g::TRANSPARENT);
  HFONT font = create_font(this->font());
  HGDIOBJ old = g::select_object(dc, font);
  double cell = sample_width(dc) / 10.0;
  double right = r.right - cell * 0.5;
  // The box is ClrCnt cells wide and ends half a cell before the right edge. With a cell of 8,
  // ClrCnt 10 and a right edge of 100 it runs from 16 to 96.
  RECT box{static_cast<LONG>(right - cell * prop(dispid::ClrCnt)), r.top + b, static_cast<LONG>(right), r.bottom - b};
  std::string text = display_text();
  if (!masked()) {
    trace("AmpersandProcess", true);
    for (size_t i = 0; i < caption().size(); i += platform::codepage::char_length(caption(), i)) {
      if (caption()[i] != '&') continue;
      char head[80];
      std::snprintf(head, sizeof head, "[CYorbOLECInput1Ctrl:%04d]       AmpersandProcess() lpStr=", prop(dispid::InputID));
      m_log.line(head + caption(), false);
    }
  }
  g::draw_text(dc, text.c_str(), static_cast<int>(text.size()), &box, alignment_format(prop(dispid::Alignment)));
  take_metrics(dc);
  // GDI does not delete a font that is still selected, so the old one goes back first.
  g::select_object(dc, old);
  g::delete_object(font);
}

void InputField::take_metrics(HDC dc) {
  g::TextMetric tm{};
  if (g::get_text_metrics(dc, &tm)) {
    m_tm_height = tm.tmHeight;
    m_tm_ave_width = tm.tmAveCharWidth;
  }
}

void InputField::on_font_changed() {
  // The first call is for the font the control is created with.
  if (!m_font_seen) {
    m_font_seen = true;
    return;
  }
  // The height comes from the desktop's own font, not the field's.
  HDC dc = measuring_dc();
  SIZE s{0, 0};
  static const char sample[] = "ABCD1234あ";
  g::get_text_extent_point(dc, sample, static_cast<int>(sizeof sample - 1), &s);
  HFONT mincho = create_mincho_font(s.cy);
  HGDIOBJ old = g::select_object(dc, mincho);
  g::TextMetric tm{};
  if (g::get_text_metrics(dc, &tm)) {
    // These values last until the next on_draw, which takes the metrics of the field's own font.
    m_tm_height = tm.tmHeight;
    m_tm_ave_width = tm.tmAveCharWidth;
  } else {
    win::message_box(window(), "Fault GetTextMetric() in OnFontChanged()", control_class(kind()).ctrl_class,
                     win::MB_OK);
  }
  g::select_object(dc, old);
  g::delete_object(mincho);
  g::delete_dc(dc);
}

void InputField::place_caret() {
  trace("SetCaretPosition", true);
  if (!window()) return;
  HDC dc = measuring_dc();
  HFONT font = create_font(this->font());
  HGDIOBJ old = g::select_object(dc, font);
  double cell = sample_width(dc) / 10.0;
  SIZE e{0, 0};
  // The caption can have become shorter than the caret offset, so the measured length stops at its
  // end.
  size_t n = std::min(m_caret, caption().size());
  if (n) g::get_text_extent_point(dc, caption().c_str(), static_cast<int>(n), &e);
  if (!m_tm_height) take_metrics(dc);
  g::select_object(dc, old);
  g::delete_object(font);
  g::delete_dc(dc);
  RECT r{};
  win::get_client_rect(window(), &r);
  int b = prop(dispid::BevelWidth);
  // This is the left edge of the box in on_draw plus the width of the text before the caret; a
  // change to one needs the same change in the other.
  int x = static_cast<int>(r.right - cell * 0.5 - cell * prop(dispid::ClrCnt) + e.cx);
  // Centres the caret between the bevels: with a client height of 30, a bevel of 2 and a text
  // height of 16, y is 9 / 2 + 2 + 1 = 7.
  int y = (r.bottom - 2 * b - m_tm_height - r.top - 1) / 2 + b + 1;
  if (win::caret_state().owner == window()) win::set_caret_pos(x, y);
}

void InputField::set_guide_labels(bool on) {
  int done = 0;
  for (auto& l : kLinks) {
    // The focus trace marks each pair of labels written ("... 2" to "... 6").
    if (on && done > 0 && done % 2 == 0) trace_focus_step(done / 2 + 1);
    // Links without a button are counted too, so the trace numbers do not depend on which buttons
    // are linked.
    ++done;
    HWND button = prop_window(l.id);
    // The link keeps a window handle: a button destroyed since is skipped.
    if (!button || !win::is_window(button)) continue;
    // On focus a button whose bit is not allowed gets an empty text, which also removes a label
    // left there earlier.
    const char* text = on && allowed(l.bit) ? l.label : "";
    win::send_message(button, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  if (on) trace_focus_step(6);
}

void InputField::trace_focus_step(int n) {
  char line[64];
  std::snprintf(line, sizeof line, "[CYorbOLECInput1Ctrl:%04d] Start OnSetFocus() %d", prop(dispid::InputID), n);
  m_log.line(line, masked());
}

void InputField::on_set_focus(HWND) {
  trace("OnSetFocus", true);
  if (!m_armed) {
    // The return keeps an unarmed field from getting labels or a caret.
    win::set_focus(win::get_parent(window()));
    return;
  }
  if (DWORD mode = ime_mode_for(prop(dispid::Shift))) {
    if (!win::ime_get_open(window())) win::ime_set_open(window(), true);
    DWORD conversion = 0, sentence = 0;
    win::ime_get_conversion(window(), &conversion, &sentence);
    // The roman-input bit and the sentence mode are carried over, so the user's way of typing kana
    // survives the switch.
    win::ime_set_conversion(window(), mode | (conversion & win::IME_CMODE_ROMAN), sentence);
  }
  trace_focus_step(1);
  set_guide_labels(true);
  // A field that has not been drawn yet has no metrics, and the caret below takes its size from
  // them.
  if (!m_tm_height) {
    HDC dc = measuring_dc();
    HFONT font = create_font(this->font());
    HGDIOBJ old = g::select_object(dc, font);
    take_metrics(dc);
    g::select_object(dc, old);
    g::delete_object(font);
    g::delete_dc(dc);
  }
  win::create_caret(window(), m_tm_ave_width, m_tm_height);
  place_caret();
  // A new caret is hidden, so it is placed first and does not flash at an old position.
  win::show_caret(window());
  trace("OnSetFocus", false);
}

void InputField::on_kill_focus(HWND) {
  trace("OnKillFocus", true);
  if (prop(dispid::Shift) != 1 && win::ime_get_open(window())) win::ime_set_open(window(), false);
  if (win::caret_state().owner == window()) {
    win::hide_caret(window());
    win::destroy_caret();
  }
  // For Input1, leaving the field is itself an ending, with no key needed.
  if (kind() == Kind::Input1) send_event_return();
}

void InputField::commit_with(uint16_t value) {
  // The allowed bits are replaced by the single bit that ended the field, or by 0 for a plain
  // Enter, Tab, plus or minus.
  set_prop(dispid::ActFlag, static_cast<int16_t>(value));
  m_armed = true;
  send_event_return();
}

std::string InputField::normalised(const std::string& in) const {
  std::string t = in;
  int d = prop(dispid::MaxCntD);
  if (!numeric()) {
    // An empty text with MaxCntI 4 becomes four blanks, or two double-byte blanks in Mode 4.
    std::string p = pad();
    while (t.size() < static_cast<size_t>(std::max<int>(prop(dispid::MaxCntI), 0))) t += p;
    return t;
  }
  size_t lead = t.find_first_not_of(' ');
  t = lead == std::string::npos ? std::string() : t.substr(lead);
  // A minus survives at the front or after a blank; elsewhere it is dropped, so "1-2" becomes
  // "12".
  std::string s;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != '-' || i == 0 || t[i - 1] == ' ') s += t[i];
  t.clear();
  for (char c : s)
    if (c != ':' && c != ',' && !(d == 0 && c == '.')) t += c;
  // Counts the places before the point. With MaxCntD 2, "1 2.50" gives 6 - 2 - 1 = 3, so the blank
  // at 1 becomes "0" and the result is "102.50". It is signed because a text shorter than the
  // decimals gives a negative count, which matches no place.
  long below = static_cast<long>(t.size()) - d - 1;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == ' ' && (d == 0 || static_cast<long>(i) < below)) t[i] = '0';
  return t;
}

void InputField::send_event_return() {
  // A host handler that moves the focus inside OLECReturn would make the
  // click-armed field commit again from within this commit.
  if (m_committing) return;
  m_committing = true;
  trace("SendEvent_Return", true);
  m_caret = 0;
  m_point_typed = false;
  m_lead = -1;
  place_caret();
  set_guide_labels(false);
  // Unlinking follows the clearing of the labels, since set_guide_labels finds the buttons through
  // these links.
  for (auto& l : kLinks) set_prop_window(l.id, 0);
  std::string text = normalised(caption());
  // Has to be read before ActFlag is zeroed on the next line. Input1 reports its InputID in place
  // of the ending key.
  int16_t value = kind() == Kind::Input1 ? prop(dispid::InputID) : prop(dispid::ActFlag);
  set_prop(dispid::ActFlag, 0);
  // Disarming comes before the event, so a handler that sets ActFlag to arm the field again is not
  // undone afterwards.
  m_armed = false;
  fire(event_ids().ret, {Variant::i2(value), Variant::text(text)});
  trace("SendEvent_Return", false);
  m_committing = false;
}

void InputField::set_text_and_repaint(std::string text) { set_caption(accepted_text(std::move(text))); }

std::string cut_to(std::string text, size_t max) {
  size_t end = 0;
  while (end < text.size()) {
    size_t n = platform::codepage::char_length(text, end);
    // A character that would cross the limit is left out whole: two double-byte characters cut to
    // 3 bytes leave 2.
    if (end + n > max) break;
    end += n;
  }
  text.resize(end);
  return text;
}

}  // namespace yorbolec
