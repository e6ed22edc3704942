// The control base every one of the eight controls derives from: the
// stock and custom properties behind dispatch, persistence to the property
// bag and the byte stream, the window it lives in (one switch decodes the
// messages and calls the handlers), the frame drawing and the clicks.
//
// Contract: everything runs on the host's user-interface thread; events
// are fired synchronously into the host's sink.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controls/control_classes.h"
#include "controls/property_table.h"
#include "platform/com/object.h"
#include "platform/gdi/types.h"
#include "shared/olec_state.h"

namespace yorbolec {

namespace com = platform::com;

struct PersistExchange;

// Event ids (they differ per control; see events_of).
struct EventIds {
  com::DISPID click, dbl_click, ret;  // 0: the control has no such event
};

class ControlBase : public com::OleControl, public com::Dispatch, public std::enable_shared_from_this<ControlBase> {
 public:
  explicit ControlBase(Kind kind);
  ~ControlBase() override;

  Kind kind() const { return m_kind; }

  // OleControl.
  com::Dispatch& dispatch() override { return *this; }
  com::Guid class_id() const override;
  uint32_t misc_status() const override { return kMiscStatus; }
  std::vector<com::Guid> property_pages() const override;
  com::HRESULT init_new() override;
  com::HRESULT load(const com::PropertyBag& bag) override;
  com::HRESULT save(com::PropertyBag& bag) override;
  com::HRESULT load(com::ByteStream& stream) override;
  com::HRESULT save(com::ByteStream& stream) override;
  bool attach(HWND wnd) override;
  HWND window() const override { return m_wnd; }
  void set_event_sink(std::shared_ptr<com::EventSink> sink) override { m_sink = std::move(sink); }
  com::HRESULT do_verb(int verb, HWND parent) override;

  // Dispatch.
  com::HRESULT get_property(com::DISPID id, com::Variant* out) override;
  com::HRESULT put_property(com::DISPID id, const com::Variant& value) override;
  com::HRESULT invoke_method(com::DISPID id, const std::vector<com::Variant>& args, com::Variant* result) override;
  com::HRESULT get_id_of_name(std::string_view name, com::DISPID* id) override;

  // Property values as the handlers read them.
  int16_t prop(com::DISPID id) const;
  void set_prop(com::DISPID id, int16_t value);  // no side effects
  HWND prop_window(com::DISPID id) const;        // link properties
  void set_prop_window(com::DISPID id, HWND wnd);
  const std::string& caption() const { return m_caption; }  // Caption or Text
  void set_caption(std::string text);                        // repaints
  uint32_t fore_color() const { return m_fore; }
  uint32_t back_color() const { return m_back; }
  const com::FontDesc& font() const { return m_font; }
  bool modified() const { return m_modified; }

  // Draws the control on `dc` within `bounds` (tests and the sample tool
  // call it on a memory DC; the window's paint calls it on its surface).
  void draw(HDC dc, const RECT& bounds);

  // Resets every property to its default (the framework's reset).
  void reset_state();

  // The window's procedure.
  LRESULT window_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  virtual void on_draw(HDC dc, const RECT& bounds) = 0;
  // Handlers answer true when they handled the message themselves.
  virtual bool on_lbutton_down(POINT pt);
  virtual void on_lbutton_dblclk(POINT pt);
  virtual void on_rbutton_down(POINT pt) {}
  virtual void on_mouse_move(POINT pt) {}
  virtual void on_set_focus(HWND previous) {}
  virtual void on_kill_focus(HWND next) {}
  virtual bool on_key_down(UINT vk) { return false; }
  virtual void on_char(BYTE c) {}
  virtual LRESULT on_get_dlg_code() { return 0; }
  virtual bool on_command(UINT id) { return false; }
  virtual void on_font_changed() {}
  virtual void on_act_flag_set() {}
  virtual void on_reset() {}
  // The caption or text as the control keeps it (fields cut it to their
  // work copy).
  virtual std::string accepted_text(std::string text) const { return text; }
  virtual void on_destroy() {}
  // Trace points of the click-armed field (nothing elsewhere).
  virtual void trace(const char* step, bool start) {}

  // The number a click reports: the ID property, or Cmd's control id.
  virtual int16_t click_number() const;

  void fire(com::DISPID event, const std::vector<com::Variant>& args);
  EventIds event_ids() const;
  void invalidate();
  void set_modified() { m_modified = true; }

 private:
  // The stored value of a custom property (null when it has none).
  const com::Variant* value(com::DISPID id) const;
  void apply_defaults();
  void sync_window_text();
  void apply_border_style();
  bool exchange(PersistExchange& x, bool loading);
  void after_load();

  Kind m_kind;
  HWND m_wnd = 0;
  std::shared_ptr<com::EventSink> m_sink;
  std::vector<com::Variant> m_values;  // custom properties in table order
  std::string m_caption;
  uint32_t m_fore = 0;
  uint32_t m_back = 0;
  com::FontDesc m_font;
  int16_t m_border_style = 0;
  int32_t m_extent_x = 0, m_extent_y = 0;  // HIMETRIC
  bool m_modified = false;
};

// Stock property mask the stream carries.
inline constexpr uint32_t kDisplayStockMask = 0x2F;
inline constexpr uint32_t kInputStockMask = 0x3D;
inline constexpr uint32_t kPersistVersion = olec::kStateVersion;

// The defaults of the stock properties.
using olec::default_font;
using olec::kDefaultBackColor;
using olec::kDefaultForeColor;

}  // namespace yorbolec
