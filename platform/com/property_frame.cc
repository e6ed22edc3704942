// The modal frame that shows property pages, and the framework's two
// standard pages (colours and font).
#include <cstdlib>
#include <cstdio>

#include "platform/com/containment.h"
#include "platform/com/server.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace platform::com {
namespace {

namespace win = platform::win;

// make_page compares ids with these two before it asks the server, so the standard pages need no
// registered class.
const Guid kStockColorPage = {0x0BE35201, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const Guid kStockFontPage = {0x0BE35200, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

// A page of edits, one per named property of the objects, read and
// written as text (colours in hexadecimal, the font as face and points).
class StockPage : public PropertyPage {
 public:
  // One class serves both pages: the flag chooses the labels, the property ids and the text form
  // of the values.
  explicit StockPage(bool colors) : m_colors(colors) {}
  PageInfo info() override { return {m_colors ? "Colors" : "Fonts", 250, 62}; }
  void set_objects(std::vector<std::shared_ptr<Dispatch>> objects) override { m_objects = std::move(objects); }
  HWND activate(HWND parent) override {
    win::DialogTemplate t;
    t.style = win::WS_CHILD;
    t.cx = 250;
    t.cy = 62;
    const char* labels[2] = {m_colors ? "ForeColor" : "Font name", m_colors ? "BackColor" : "Size (points)"};
    for (int i = 0; i < 2; ++i) {
      // Rows are 14 units apart. The label sits 2 units lower than its edit: 6 and 4 in the first
      // row, 20 and 18 in the second.
      t.items.push_back({.class_name = win::kStaticClass, .id = -1, .x = 6, .y = 6 + 14 * i, .cx = 60, .cy = 8,
                         .text = labels[i]});
      // The edits get ids 301 and 302, by which activate fills them and apply reads them back.
      t.items.push_back({.class_name = win::kEditClass, .id = 301 + i, .x = 70, .y = 4 + 14 * i, .cx = 170, .cy = 11,
                         .style = win::WS_TABSTOP | win::WS_BORDER});
    }
    // The page's procedure handles no message itself; the frame decides when the texts are read.
    m_dlg = win::create_dialog(t, parent, [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; });
    // The first object supplies the values shown, though apply writes to all of them. Without
    // objects the edits stay empty.
    if (m_dlg && !m_objects.empty()) {
      Variant a, b;
      if (m_colors) {
        m_objects.front()->get_property(DISPID_FORECOLOR, &a);
        m_objects.front()->get_property(DISPID_BACKCOLOR, &b);
        char buf[2][16];
        std::snprintf(buf[0], 16, "%08X", a.as_color());
        std::snprintf(buf[1], 16, "%08X", b.as_color());
        win::set_dlg_item_text(m_dlg, 301, buf[0]);
        win::set_dlg_item_text(m_dlg, 302, buf[1]);
      } else if (succeeded(m_objects.front()->get_property(DISPID_FONT, &a))) {
        win::set_dlg_item_text(m_dlg, 301, a.as_font().face);
        // size_cy counts ten-thousandths of a point, so 90000 is shown as 9.
        win::set_dlg_item_text(m_dlg, 302, std::to_string(a.as_font().size_cy / 10000));
      }
    }
    return m_dlg;
  }
  void deactivate() override {
    if (m_dlg) win::destroy_window(m_dlg);
    // Cleared so that a second call does nothing. The frame depends on this, since it deactivates
    // pages whether or not they are active.
    m_dlg = 0;
  }
  // Edits are not tracked: the page counts as dirty for as long as its dialog exists.
  bool is_dirty() override { return m_dlg != 0; }
  HRESULT apply() override {
    // The texts live only in the dialog's controls, so without a dialog there is nothing to write.
    if (!m_dlg) return S_OK;
    std::string first = win::get_dlg_item_text(m_dlg, 301), second = win::get_dlg_item_text(m_dlg, 302);
    for (auto& d : m_objects) {
      if (m_colors) {
        // Base 16 matches the form activate shows: "00FF0000" is read back as 0x00FF0000.
        d->put_property(DISPID_FORECOLOR, Variant::color(static_cast<uint32_t>(std::strtoul(first.c_str(), nullptr, 16))));
        d->put_property(DISPID_BACKCOLOR, Variant::color(static_cast<uint32_t>(std::strtoul(second.c_str(), nullptr, 16))));
      } else {
        Variant f;
        // An object that has no readable font is passed over and the remaining ones are still
        // written.
        if (failed(d->get_property(DISPID_FONT, &f))) continue;
        // Starts from the object's own font, so its weight, charset and style flags survive; only
        // face and size are replaced.
        FontDesc font = f.as_font();
        font.face = first;
        // The reverse of the scaling in activate: "12" becomes 120000.
        font.size_cy = std::atoll(second.c_str()) * 10000;
        d->put_property(DISPID_FONT, Variant::font(font));
      }
    }
    return S_OK;
  }

 private:
  bool m_colors;
  std::vector<std::shared_ptr<Dispatch>> m_objects;
  // 0 while the page is not active; is_dirty, apply and deactivate all go by it.
  HWND m_dlg = 0;
};

std::shared_ptr<PropertyPage> make_page(const Guid& id) {
  if (id == kStockColorPage) return std::make_shared<StockPage>(true);
  if (id == kStockFontPage) return std::make_shared<StockPage>(false);
  std::shared_ptr<ComObject> obj;
  if (failed(create_instance(id, &obj))) return nullptr;
  // The cast gives null for a class that is not a property page, so the frame leaves it out just
  // like one that could not be created.
  return std::dynamic_pointer_cast<PropertyPage>(obj);
}

constexpr int kPageList = 100;
// Must differ from IDOK and IDCANCEL, which share the frame's WM_COMMAND handling with it.
constexpr int kApply = 3;

}  // namespace

int show_property_frame(HWND owner, const std::string& caption, std::vector<std::shared_ptr<Dispatch>> objects,
                        const std::vector<Guid>& ids) {
  // Only pages that could be made are kept, in the order of ids. The list box is filled in the
  // same order, so a selected row is an index into this vector.
  std::vector<std::shared_ptr<PropertyPage>> pages;
  for (auto& id : ids)
    if (auto p = make_page(id)) {
      // Must come before activate, which reads the values to show from these objects.
      p->set_objects(objects);
      pages.push_back(p);
    }
  // With no page to show, the frame does not open and the caller sees a cancel.
  if (pages.empty()) return win::IDCANCEL;
  win::DialogTemplate t;
  t.caption = caption;
  t.cx = 340;
  t.cy = 200;
  t.items = {
      {.class_name = win::kListBoxClass, .id = kPageList, .x = 4, .y = 4, .cx = 76, .cy = 170, .style = win::WS_TABSTOP},
      {.class_name = win::kButtonClass, .id = win::IDOK, .x = 170, .y = 180, .cx = 50, .cy = 14, .text = "OK",
       .style = win::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
      {.class_name = win::kButtonClass, .id = win::IDCANCEL, .x = 226, .y = 180, .cx = 50, .cy = 14, .text = "Cancel",
       .style = win::WS_TABSTOP},
      {.class_name = win::kButtonClass, .id = kApply, .x = 282, .y = 180, .cx = 50, .cy = 14, .text = "Apply",
       .style = win::WS_TABSTOP},
  };
  // Index of the page whose dialog is open; show uses it to close that page before opening
  // another.
  size_t shown = 0;
  auto show = [&](HWND dlg, size_t i) {
    // One page dialog exists at a time. On the first call this is page 0 itself, which is not
    // active yet, so there is nothing to close.
    pages[shown]->deactivate();
    shown = i;
    HWND page = pages[i]->activate(dlg);
    // In dialog units: right of the list, which ends at 4 + 76 = 80, and above the buttons at 180.
    // map_dialog_rect turns it into pixels for move_window.
    RECT r{84, 4, 336, 174};
    win::map_dialog_rect(dlg, &r);
    // A page that could not create its dialog gives 0; the area then stays empty and the frame
    // goes on working.
    if (page) win::move_window(page, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
    if (page) win::show_window(page, win::SW_SHOW);
  };
  auto apply_all = [&] {
    // Pages decide for themselves through is_dirty; for the stock pages that means the one now
    // open.
    for (auto& p : pages)
      if (p->is_dirty()) p->apply();
  };
  // The procedure captures the locals by reference, which works because dialog_box returns only
  // when the modal frame is finished.
  int result = static_cast<int>(win::dialog_box(t, owner, [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == win::WM_INITDIALOG) {
      for (auto& p : pages) {
        // Kept in a named string so that the pointer passed in the message stays valid during the
        // send.
        std::string title = p->info().title;
        win::send_dlg_item_message(dlg, kPageList, win::LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
      }
      win::send_dlg_item_message(dlg, kPageList, win::LB_SETCURSEL, 0, 0);
      // Setting the selection by message sends no LBN_SELCHANGE, so the first page has to be shown
      // explicitly.
      show(dlg, 0);
      return TRUE;
    }
    if (msg != win::WM_COMMAND) return std::nullopt;
    WORD id = LOWORD(wp), code = HIWORD(wp);
    if (id == kPageList && code == win::LBN_SELCHANGE) {
      LRESULT sel = win::send_dlg_item_message(dlg, kPageList, win::LB_GETCURSEL, 0, 0);
      // A negative answer means that no row is selected, and the current page stays.
      if (sel >= 0) show(dlg, static_cast<size_t>(sel));
      return TRUE;
    }
    if (id == kApply || id == win::IDOK) {
      // Writing comes before end_dialog because the pages take their values from controls that
      // must still exist. Apply stops here and leaves the frame open.
      apply_all();
      if (id == win::IDOK) win::end_dialog(dlg, win::IDOK);
      return TRUE;
    }
    // Other commands, Cancel among them, are left to the dialog's default handling.
    return std::nullopt;
  }));
  for (auto& p : pages) p->deactivate();
  // Every result but IDOK counts as a cancel. Values written with Apply stay written even when the
  // frame is then cancelled.
  return result == win::IDOK ? win::IDOK : win::IDCANCEL;
}

}  // namespace platform::com
