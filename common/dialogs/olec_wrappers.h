// The wrapper classes through which hosts reach the form controls: each
// binds a window to one control class and gets or sets the control's
// properties with single dispatch calls (no caching, no type check; a
// failing call throws platform::com::DispatchError, which no wrapper
// catches). Hosts usually take the control from a dialog by its id
// (FromDlgItem) rather than create it.
//
// Header-only: every module that hosts the controls builds the classes
// into itself (classes do not cross module boundaries); all of them call
// the one platform library.
#pragma once
#include <memory>
#include <string>

#include "platform/com/containment.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/win/types.h"
#include "platform/win/window.h"

namespace yorb32 {

// What the framework's window class gives the wrappers: a window handle
// that can be attached, and creation of the control by class id.
class COlecWnd {
 public:
  virtual ~COlecWnd() = default;
  // The run-time class: the wrapper's own name.
  virtual const char* GetRuntimeClass() const = 0;
  // Creates the control hosted in `parent` with no persisted state; the
  // window name and the create context are not used. TRUE on success.
  virtual BOOL Create(const char* window_name, DWORD style, const RECT& rect, HWND parent, UINT id) {
    m_hWnd = platform::com::create_control(ClassId(), parent, static_cast<int>(id), rect, style, nullptr);
    return m_hWnd != 0;
  }

  HWND GetSafeHwnd() const { return m_hWnd; }
  void Attach(HWND wnd) { m_hWnd = wnd; }
  HWND Detach() {
    HWND w = m_hWnd;
    m_hWnd = 0;
    return w;
  }

 protected:
  virtual platform::com::Guid ClassId() const = 0;
  // One framework dispatch property call each.
  platform::com::Variant Get(platform::com::DISPID id, platform::com::VarType type) const {
    return platform::com::get_property(platform::com::dispatch_of(m_hWnd), id, type);
  }
  void Set(platform::com::DISPID id, const platform::com::Variant& v) {
    platform::com::set_property(platform::com::dispatch_of(m_hWnd), id, v);
  }
  int16_t GetShort(platform::com::DISPID id) const { return Get(id, platform::com::VarType::I2).as_i2(); }
  void SetShort(platform::com::DISPID id, int16_t v) { Set(id, platform::com::Variant::i2(v)); }
  uint32_t GetColor(platform::com::DISPID id) const { return Get(id, platform::com::VarType::Color).as_color(); }
  void SetColor(platform::com::DISPID id, uint32_t v) { Set(id, platform::com::Variant::color(v)); }
  std::string GetString(platform::com::DISPID id) const { return Get(id, platform::com::VarType::Text).as_text(); }
  void SetString(platform::com::DISPID id, const char* v) { Set(id, platform::com::Variant::text(v ? v : "")); }
  // A guide button's wrapper, or none (null) to unlink.
  void SetObject(platform::com::DISPID id, const COlecWnd* v) {
    Set(id, platform::com::Variant::window(v ? v->GetSafeHwnd() : 0));
  }

  HWND m_hWnd = 0;
};

// Properties every wrapper has.
class COlecCommon : public COlecWnd {
 public:
  void SetBevelWidth(int16_t v) { SetShort(2, v); }
  void SetAlignment(int16_t v) { SetShort(3, v); }
  void SetForeColor(uint32_t v) { SetColor(-513, v); }
  void SetBackColor(uint32_t v) { SetColor(-501, v); }
  uint32_t GetBackColor() const { return GetColor(-501); }
  // Not called by the suite's modules; same shape.
  void SetBorderType(int16_t v) { SetShort(1, v); }
  int16_t GetBorderType() const { return GetShort(1); }
  int16_t GetBevelWidth() const { return GetShort(2); }
  int16_t GetAlignment() const { return GetShort(3); }
  void SetLine(int16_t v) { SetShort(4, v); }
  int16_t GetLine() const { return GetShort(4); }
  void SetClickFlag(int16_t v) { SetShort(5, v); }
  int16_t GetClickFlag() const { return GetShort(5); }
  uint32_t GetForeColor() const { return GetColor(-513); }
  void SetBorderStyle(int16_t v) { SetShort(-504, v); }
  int16_t GetBorderStyle() const { return GetShort(-504); }
};

// The display controls: guide button, prompt strip, label, value display,
// caption panel.
class COlecDisplay : public COlecCommon {
 public:
  void SetID(int16_t v) { SetShort(6, v); }
  int16_t GetID() const { return GetShort(6); }
  void SetCaption(const char* v) { SetString(-518, v); }
  std::string GetCaption() const { return GetString(-518); }
};

// The input controls: command field and input field.
class COlecInputBase : public COlecCommon {
 public:
  void SetMaxCntI(int16_t v) { SetShort(6, v); }
  void SetMaxCntD(int16_t v) { SetShort(7, v); }
  void SetClrCnt(int16_t v) { SetShort(8, v); }
  void SetMode(int16_t v) { SetShort(9, v); }
  void SetShift(int16_t v) { SetShort(10, v); }
  void SetActFlag(int16_t v) { SetShort(11, v); }
  int16_t GetActFlag() const { return GetShort(11); }
  void SetPrvItemCtrl(const COlecWnd* v) { SetObject(12, v); }
  void SetEndingCtrl(const COlecWnd* v) { SetObject(13, v); }
  void SetPrvPageCtrl(const COlecWnd* v) { SetObject(14, v); }
  void SetNxtPageCtrl(const COlecWnd* v) { SetObject(15, v); }
  void SetID(int16_t v) { SetShort(16, v); }
  void SetClrItemCtrl(const COlecWnd* v) { SetObject(17, v); }
  void SetOkItemCtrl(const COlecWnd* v) { SetObject(18, v); }
  void SetModItemCtrl(const COlecWnd* v) { SetObject(19, v); }
  void SetCanItemCtrl(const COlecWnd* v) { SetObject(20, v); }
  void SetPrlItemCtrl(const COlecWnd* v) { SetObject(21, v); }
  void SetNxlItemCtrl(const COlecWnd* v) { SetObject(22, v); }
  void SetText(const char* v) { SetString(-517, v); }
  // Not called by the suite's modules; same shape.
  int16_t GetMaxCntI() const { return GetShort(6); }
  int16_t GetMaxCntD() const { return GetShort(7); }
  int16_t GetClrCnt() const { return GetShort(8); }
  int16_t GetMode() const { return GetShort(9); }
  int16_t GetShift() const { return GetShort(10); }
  int16_t GetID() const { return GetShort(16); }
  std::string GetText() const { return GetString(-517); }
};

#define YORB_OLEC_WRAPPER(Name, Base, Id)                                        \
  class Name : public Base {                                                     \
   public:                                                                       \
    static const char* ClassName() { return #Name; }                             \
    static std::unique_ptr<Name> CreateObject() { return std::make_unique<Name>(); } \
    const char* GetRuntimeClass() const override { return #Name; }               \
    /* The wrapper of the dialog's child `id` (unattached when it has none). */  \
    static Name FromDlgItem(HWND dialog, int id) {                               \
      Name w;                                                                    \
      w.Attach(platform::win::get_dlg_item(dialog, id));                         \
      return w;                                                                  \
    }                                                                            \
                                                                                 \
   protected:                                                                    \
    platform::com::Guid ClassId() const override { return platform::com::guid(Id); } \
  };

YORB_OLEC_WRAPPER(CYorbOLECAction, COlecDisplay, "{3F961564-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECCmd, COlecDisplay, "{3F961568-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECCmdIn, COlecInputBase, "{3F96156C-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECInput, COlecInputBase, "{3F961570-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECItem, COlecDisplay, "{3F961574-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECOutput, COlecDisplay, "{3F961578-E024-11D1-BA09-444553540000}")
YORB_OLEC_WRAPPER(CYorbOLECPanel, COlecDisplay, "{3F96157C-E024-11D1-BA09-444553540000}")

#undef YORB_OLEC_WRAPPER

}  // namespace yorb32
