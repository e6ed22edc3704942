// The General page.
#include "controls/property_page.h"

#include "platform/win/controls/controls.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorbolec {

namespace win = platform::win;
namespace com = platform::com;

namespace {

// Builds, fills and reads back a property dialog from one table, so a new row there is picked up
// by each of these steps. activate creates the dialog, fills the lists and calls read_in, which
// shows the values of the first selected object. Later edits set m_dirty, and apply writes the
// shown values to every selected object, finding properties by name. List positions serve directly
// as property values, except for ActFlag, which is converted in both directions.
enum Field { kEdit, kList, kNumber };

// The kind decides both the dialog control and the conversion of the value. The id addresses the
// control in the dialog, so it has to be unique, and 201 and 213 are also tested by number in the
// code below.
struct PageField {
  int id;
  Field kind;
  const char* label;
  const char* property;  // "Caption" becomes "Text" on the input pages
  bool input_only;
  std::vector<const char*> entries;
};

const std::vector<PageField>& fields() {
  static const std::vector<PageField> f = {
      {201, kEdit, "&Caption:", "Caption", false, {}},
      {202, kList, "&BorderStyle:", "BorderStyle", false, {"0 - None", "1 - TRUE"}},
      {203, kList, "Border&Type:", "BorderType", false, {"0 - Inset(凹)", "1 - Raise(凸)"}},
      {204, kNumber, "Bevel&Width:", "BevelWidth", false, {}},
      {205, kList, "&Alignment:", "Alignment", false,
       {"0 - DT_LEFT | DT_TOP", "1 - DT_LEFT | DT_VCENTER", "2 - DT_LEFT | DT_BOTTOM", "3 - DT_CENTER | DT_TOP",
        "4 - DT_CENTER | DT_VCENTER", "5 - DT_CENTER | DT_BOTTOM", "6 - DT_RIGHT | DT_TOP",
        "7 - DT_RIGHT | DT_VCENTER", "8 - DT_RIGHT | DT_BOTTOM"}},
      {206, kNumber, "&Line:", "Line", false, {}},
      {207, kList, "Click&Flag:", "ClickFlag", false,
       {"0 - FALSE(受付せず)", "1 - SINGLE(受付する)", "2 - DOUBLE(受付する)"}},
      {208, kNumber, "MaxCnt&I:", "MaxCntI", true, {}},
      {209, kNumber, "MaxCnt&D:", "MaxCntD", true, {}},
      {210, kNumber, "Cl&rCnt:", "ClrCnt", true, {}},
      {211, kList, "&Mode:", "Mode", true,
       {"0 - Node", "1 - NUN(Numeric)", "2 - ANK(Alphnumeric)", "3 - MIX(mix)", "4 - KNJ(Japanese)"}},
      {212, kList, "&Shift:", "Shift", true,
       {"0 - Node", "1 - IMEOff_AN_SBCS(英数 半角)", "2 - IMEOff_AN_DBCS(英数 全角)", "3 - IMEOff_KA_SBCS(カナ 半角)",
        "4 - IMEOff_KA_DBCS(カナ 全角)", "5 - IMEOff_HI_SBCS(かな 半角)", "6 - IMEOff_HI_DBCS(かな 全角)",
        "7 - IMEOn_HI_SBCS(かな 半角)", "8 - IMEOn_HI_DBCS(かな 全角)", "9 - IMEOn_KA_SBCS(カナ 半角)",
        "10 - IMEOn_KA_DBCS(カナ 全角)"}},
      {213, kList, "Ac&tFlag:", "ActFlag", true,
       {"0 - Node", "2 - NXTPAGE(次ページ)", "4 - PRVPAGE(前ページ)", "8 - PRVITEM(戻る)", "16 - ENDING(終了)"}},
  };
  return f;
}

// Runs parallel to the entries of field 213: the same order and the same count, which the two
// conversion functions below hold as 5.
const int kActFlagValues[] = {0, 2, 4, 8, 16};

std::string property_name(const PageField& f, Kind kind) {
  return f.id == 201 && is_input(kind) ? "Text" : f.property;
}

}  // namespace

// Position 3 gives 8; a position outside the list gives 0.
int act_flag_of_position(int position) { return position >= 0 && position < 5 ? kActFlagValues[position] : 0; }

// A combination of bits such as 6 has no entry and gives -1. read_in then selects nothing, and
// apply leaves the property alone unless the user makes a choice.
int position_of_act_flag(int value) {
  for (int i = 0; i < 5; ++i)
    if (kActFlagValues[i] == value) return i;
  return -1;
}

win::DialogTemplate page_template(Kind kind) {
  win::DialogTemplate t;
  t.caption = "General";
  t.style = win::WS_CHILD;
  t.cx = 250;
  // Rows are 12 units high from a start of 4. An input page has 13 rows and needs 160, other pages
  // have 7 and need 88, so a row added to the table needs more height here.
  t.cy = is_input(kind) ? 164 : 90;
  t.font_face = "ＭＳ Ｐゴシック";
  t.font_points = 9;
  int y = 4;
  for (auto& f : fields()) {
    if (f.input_only && !is_input(kind)) continue;
    t.items.push_back({.class_name = win::kStaticClass, .id = -1, .x = 6, .y = y + 2, .cx = 60, .cy = 8, .text = f.label});
    if (f.kind == kList)
      t.items.push_back({.class_name = win::kComboBoxClass, .id = f.id, .x = 70, .y = y, .cx = 170, .cy = 80,
                         .style = win::CBS_DROPDOWNLIST | win::WS_TABSTOP});
    else
      t.items.push_back({.class_name = win::kEditClass, .id = f.id, .x = 70, .y = y, .cx = 170, .cy = 11,
                         .style = win::ES_AUTOHSCROLL | win::WS_TABSTOP | win::WS_BORDER});
    y += 12;
  }
  return t;
}

// The page counts as a live object, so DllCanUnloadNow does not report the module as free while a
// page exists.
PropPage::PropPage(Kind kind) : m_kind(kind) { ++live_objects(); }

PropPage::~PropPage() {
  // The dialog's callback holds this object's pointer, so the dialog has to go before the object
  // does.
  deactivate();
  --live_objects();
}

com::PageInfo PropPage::info() {
  auto t = page_template(m_kind);
  return {"General", t.cx, t.cy};
}

void PropPage::set_objects(std::vector<std::shared_ptr<com::Dispatch>> objects) { m_objects = std::move(objects); }

HWND PropPage::activate(HWND parent) {
  // A second activation replaces the first dialog; without this its handle would be lost.
  deactivate();
  m_dlg = win::create_dialog(page_template(m_kind), parent, [this](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // Filling the edit fields sends the same change messages as typing does, so without the
    // m_loading test a fresh page would look edited.
    if (msg == win::WM_COMMAND && !m_loading) {
      WORD code = HIWORD(wp);
      if (code == win::EN_CHANGE || code == win::CBN_SELCHANGE) m_dirty = true;
    }
    return std::nullopt;
  });
  if (!m_dlg) return 0;
  m_loading = true;
  for (auto& f : fields()) {
    if (f.kind != kList || (f.input_only && !is_input(m_kind))) continue;
    // The entries go in table order, which makes the list position equal to the value stored.
    for (auto* e : f.entries) win::send_dlg_item_message(m_dlg, f.id, win::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  }
  // Empty text, zero numbers and no choice until the values are read in.
  for (auto& f : fields())
    if (f.kind == kNumber && (!f.input_only || is_input(m_kind))) win::set_dlg_item_text(m_dlg, f.id, "0");
  read_in();
  m_loading = false;
  m_dirty = false;
  return m_dlg;
}

void PropPage::deactivate() {
  // A parent that is destroyed takes the dialog with it, so the handle may already be dead.
  if (m_dlg && win::is_window(m_dlg)) win::destroy_window(m_dlg);
  m_dlg = 0;
}

void PropPage::read_in() {
  if (m_objects.empty()) return;
  // The first selected control's values stand for the selection.
  auto& d = *m_objects.front();
  for (auto& f : fields()) {
    if (f.input_only && !is_input(m_kind)) continue;
    com::DISPID id;
    com::Variant v;
    // An object that lacks the property, or fails to return it, leaves the control at its starting
    // value.
    if (com::failed(d.get_id_of_name(property_name(f, m_kind), &id)) || com::failed(d.get_property(id, &v))) continue;
    if (f.kind == kEdit) {
      win::set_dlg_item_text(m_dlg, f.id, v.as_text());
    } else if (f.kind == kNumber) {
      win::set_dlg_item_text(m_dlg, f.id, std::to_string(v.as_i2()));
    } else {
      int pos = f.id == 213 ? position_of_act_flag(v.as_i2()) : v.as_i2();
      // A value outside the list, such as -1 from an ActFlag without an entry, leaves the list
      // without a choice.
      if (pos >= 0 && pos < static_cast<int>(f.entries.size()))
        win::send_dlg_item_message(m_dlg, f.id, win::CB_SETCURSEL, static_cast<WPARAM>(pos), 0);
    }
  }
}

com::HRESULT PropPage::apply() {
  // Without a dialog there are no entered values to read, so the objects stay as they are.
  if (!m_dlg) return com::S_OK;
  // Objects that differed before end up with the same shown values, which came from the first one
  // unless edited.
  for (auto& d : m_objects) {
    for (auto& f : fields()) {
      if (f.input_only && !is_input(m_kind)) continue;
      com::DISPID id;
      if (com::failed(d->get_id_of_name(property_name(f, m_kind), &id))) continue;
      com::Variant v;
      if (f.kind == kEdit) {
        v = com::Variant::text(win::get_dlg_item_text(m_dlg, f.id));
      } else if (f.kind == kNumber) {
        // Text that does not start with a number counts as 0, and "12ab" as 12.
        v = com::Variant::i2(static_cast<int16_t>(std::atoi(win::get_dlg_item_text(m_dlg, f.id).c_str())));
      } else {
        LRESULT pos = win::send_dlg_item_message(m_dlg, f.id, win::CB_GETCURSEL, 0, 0);
        if (pos < 0) continue;  // nothing chosen: the property stays
        int value = f.id == 213 ? act_flag_of_position(static_cast<int>(pos)) : static_cast<int>(pos);
        v = com::Variant::i2(static_cast<int16_t>(value));
      }
      d->put_property(id, v);
    }
  }
  m_dirty = false;
  return com::S_OK;
}

}  // namespace yorbolec
