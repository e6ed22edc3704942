// The wrappers' dispatch calls and creation.
#include "common/dialogs/olec_wrappers.h"

#include "platform/com/containment.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace yorb32 {

namespace com = platform::com;
using com::Variant;
using com::VarType;

// The window name is ignored. ClassId() is virtual, so the derived wrapper decides which control
// is made; a zero handle means failure.
BOOL COlecWnd::Create(const char*, DWORD style, const RECT& rect, HWND parent, UINT id) {
  m_hWnd = com::create_control(ClassId(), parent, static_cast<int>(id), rect, style, nullptr);
  return m_hWnd != 0;
}

// Gives up the handle without destroying the window; afterwards GetSafeHwnd() answers 0 until the
// next Attach() or Create().
HWND COlecWnd::Detach() {
  HWND w = m_hWnd;
  m_hWnd = 0;
  return w;
}

// The dispatch is looked up from m_hWnd at each call, so the getters and setters follow an
// Attach() at once.
int16_t COlecWnd::GetShort(com::DISPID id) const {
  return com::get_property(com::dispatch_of(m_hWnd), id, VarType::I2).as_i2();
}
void COlecWnd::SetShort(com::DISPID id, int16_t v) { com::set_property(com::dispatch_of(m_hWnd), id, Variant::i2(v)); }
uint32_t COlecWnd::GetColor(com::DISPID id) const {
  return com::get_property(com::dispatch_of(m_hWnd), id, VarType::Color).as_color();
}
void COlecWnd::SetColor(com::DISPID id, uint32_t v) {
  com::set_property(com::dispatch_of(m_hWnd), id, Variant::color(v));
}
// A null v is sent as the empty string, so passing null clears the text.
void COlecWnd::SetString(com::DISPID id, const char* v) {
  com::set_property(com::dispatch_of(m_hWnd), id, Variant::text(v ? v : ""));
}
// The link travels as a window handle: an unattached wrapper sends 0, just as null does.
void COlecWnd::SetObject(com::DISPID id, const COlecWnd* v) {
  com::set_property(com::dispatch_of(m_hWnd), id, Variant::window(v ? v->GetSafeHwnd() : 0));
}

std::string COlecDisplay::GetCaption() const {
  return com::get_property(com::dispatch_of(m_hWnd), -518, VarType::Text).as_text();
}
std::string COlecInputBase::GetText() const {
  return com::get_property(com::dispatch_of(m_hWnd), -517, VarType::Text).as_text();
}

// One definition per class, since each returns its own type by value. The copy carries only the
// handle, and its destructor leaves the window alone.
#define YORB_OLEC_FROM_DLG_ITEM(Name)          \
  Name Name::FromDlgItem(HWND dialog, int id) { \
    Name w;                                     \
    w.Attach(platform::win::get_dlg_item(dialog, id)); \
    return w;                                   \
  }
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECAction)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECCmd)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECCmdIn)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECInput)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECItem)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECOutput)
YORB_OLEC_FROM_DLG_ITEM(CYorbOLECPanel)
#undef YORB_OLEC_FROM_DLG_ITEM

}  // namespace yorb32
