// Dispatch, window and clicks of the control base.
#include "controls/control_base.h"

#include <strings.h>

#include "controls/about_box.h"
#include "controls/drawing.h"
#include "platform/com/containment.h"
#include "platform/gdi/gdi.h"
#include "platform/win/geometry.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorbolec {

namespace win = platform::win;
namespace g = platform::gdi;
using com::Variant;
using com::VarType;

// Holds a control's property values and connects them to its host and its window. Hosts read and
// write through get_property and put_property, which split stock properties (own fields) from
// custom ones (m_values, in table order). attach routes the window's messages to window_proc,
// which calls the virtual handlers of the derived control; clicks leave through fire to the event
// sink. Setters mark the control modified and ask for a repaint, and the paint ends in on_draw.
// The control must be owned by a shared_ptr before attach, fire, do_verb or window_proc run.
ControlBase::ControlBase(Kind kind) : m_kind(kind) {
  ++live_objects();
  apply_defaults();
}

ControlBase::~ControlBase() { --live_objects(); }

com::Guid ControlBase::class_id() const { return control_clsid(m_kind); }

std::vector<com::Guid> ControlBase::property_pages() const {
  return {page_clsid(m_kind), com::guid("{0BE35201-8F91-11CE-9DE3-00AA004BB851}"),
          com::guid("{0BE35200-8F91-11CE-9DE3-00AA004BB851}")};
}

// Rebuilds m_values in the order of custom_properties, because value and put_property use a table
// index as the index into m_values. It calls no virtual hook, so the constructor can use it.
void ControlBase::apply_defaults() {
  m_values.clear();
  for (auto& p : custom_properties(m_kind)) m_values.push_back(p.default_value);
  m_caption.clear();
  m_fore = kDefaultForeColor;
  m_back = kDefaultBackColor;
  m_font = default_font();
  m_border_style = 0;
}

void ControlBase::reset_state() {
  trace("OnResetState", true);
  apply_defaults();
  // The hooks run after the defaults are in place, so a derived control sees the reset values.
  // They are called here and not in the constructor, where a derived override would not be
  // reached.
  on_reset();
  on_font_changed();  // the font the control starts with
  sync_window_text();
  invalidate();
}

com::HRESULT ControlBase::init_new() {
  reset_state();
  return com::S_OK;
}

// The pointer leads into m_values and is invalid once apply_defaults rebuilds the list.
const Variant* ControlBase::value(com::DISPID id) const {
  auto& defs = custom_properties(m_kind);
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].id == id) return &m_values[i];
  return nullptr;
}

// A property the control lacks reads as 0, so shared handlers can ask for a flag without checking
// the kind first.
int16_t ControlBase::prop(com::DISPID id) const {
  auto v = value(id);
  return v ? v->as_i2() : 0;
}

// Writes the slot directly: unlike put_property it neither marks the control modified nor repaints
// nor calls on_act_flag_set. An unknown id is ignored.
void ControlBase::set_prop(com::DISPID id, int16_t v) {
  if (auto p = const_cast<Variant*>(value(id))) *p = Variant::i2(v);
}

HWND ControlBase::prop_window(com::DISPID id) const {
  auto v = value(id);
  return v ? v->as_window() : 0;
}

void ControlBase::set_prop_window(com::DISPID id, HWND wnd) {
  if (auto p = const_cast<Variant*>(value(id))) *p = Variant::window(wnd);
}

void ControlBase::set_caption(std::string text) {
  m_caption = std::move(text);
  set_modified();
  sync_window_text();
  invalidate();
}

// Calls the default procedure directly; a WM_SETTEXT sent through window_proc would run
// accepted_text and set_modified again. Without a window nothing happens, and attach calls this
// later.
void ControlBase::sync_window_text() {
  // The default procedure keeps the window's text; the control's caption
  // is the same text.
  if (m_wnd) win::def_window_proc(m_wnd, win::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_caption.c_str()));
}

void ControlBase::apply_border_style() {
  // The framework's thin border; the drawing of the controls ignores it.
  if (!m_wnd) return;
  LONG_PTR style = win::get_window_long(m_wnd, win::GWL_STYLE);
  // Only the value 1 gives a border; any other value removes it.
  style = m_border_style == 1 ? (style | win::WS_BORDER) : (style & ~static_cast<LONG_PTR>(win::WS_BORDER));
  win::set_window_long(m_wnd, win::GWL_STYLE, style);
}

void ControlBase::invalidate() {
  if (m_wnd) win::invalidate(m_wnd);
}

com::HRESULT ControlBase::get_property(com::DISPID id, Variant* out) {
  switch (id) {
    case com::DISPID_CAPTION:
      // Caption and Text share m_caption. Input kinds answer only to Text, the others only to
      // Caption.
      if (is_input(m_kind)) return com::DISP_E_MEMBERNOTFOUND;
      *out = Variant::text(m_caption);
      return com::S_OK;
    case com::DISPID_TEXT:
      if (!is_input(m_kind)) return com::DISP_E_MEMBERNOTFOUND;
      *out = Variant::text(m_caption);
      return com::S_OK;
    case com::DISPID_FORECOLOR: *out = Variant::color(m_fore); return com::S_OK;
    case com::DISPID_BACKCOLOR: *out = Variant::color(m_back); return com::S_OK;
    case com::DISPID_FONT: *out = Variant::font(m_font); return com::S_OK;
    case com::DISPID_BORDERSTYLE: *out = Variant::i2(m_border_style); return com::S_OK;
    default: break;
  }
  if (auto v = value(id)) {
    *out = *v;
    return com::S_OK;
  }
  return com::DISP_E_MEMBERNOTFOUND;
}

// Converts the value to the property's own type before anything is stored, so a failed conversion
// returns its error and leaves the old value in place.
com::HRESULT ControlBase::put_property(com::DISPID id, const Variant& value) {
  Variant v;
  auto convert = [&](VarType t) { return com::change_type(value, t, &v); };
  com::HRESULT hr;
  switch (id) {
    case com::DISPID_CAPTION:
    case com::DISPID_TEXT:
      // Refuses the id that does not belong to the kind: Text on a display control compares true
      // with false and is not found, while Text on an input control compares equal and goes on.
      if ((id == com::DISPID_TEXT) != is_input(m_kind)) return com::DISP_E_MEMBERNOTFOUND;
      if (com::failed(hr = convert(VarType::Text))) return hr;
      set_caption(accepted_text(v.as_text()));
      return com::S_OK;
    case com::DISPID_FORECOLOR:
    case com::DISPID_BACKCOLOR:
      if (com::failed(hr = convert(VarType::Color))) return hr;
      (id == com::DISPID_FORECOLOR ? m_fore : m_back) = v.as_color();
      set_modified();
      invalidate();
      return com::S_OK;
    case com::DISPID_FONT:
      if (com::failed(hr = convert(VarType::Font))) return hr;
      m_font = v.as_font();
      set_modified();
      on_font_changed();
      invalidate();
      return com::S_OK;
    case com::DISPID_BORDERSTYLE:
      if (com::failed(hr = convert(VarType::I2))) return hr;
      m_border_style = v.as_i2();
      apply_border_style();
      set_modified();
      invalidate();
      return com::S_OK;
    default: break;
  }
  auto& defs = custom_properties(m_kind);
  for (size_t i = 0; i < defs.size(); ++i) {
    if (defs[i].id != id) continue;
    if (com::failed(hr = convert(defs[i].type))) return hr;
    m_values[i] = v;
    set_modified();
    // These run after the value is stored, so on_act_flag_set already reads the new one.
    if (defs[i].on_set == OnSet::Repaint) invalidate();
    if (defs[i].on_set == OnSet::Arm) on_act_flag_set();
    return com::S_OK;
  }
  return com::DISP_E_MEMBERNOTFOUND;
}

com::HRESULT ControlBase::invoke_method(com::DISPID id, const std::vector<Variant>& args, Variant* result) {
  if (id != com::DISPID_ABOUTBOX) return com::DISP_E_MEMBERNOTFOUND;
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  show_about_box(m_kind, m_wnd);
  *result = Variant();
  return com::S_OK;
}

com::HRESULT ControlBase::get_id_of_name(std::string_view name, com::DISPID* id) {
  struct Stock {
    const char* name;
    com::DISPID id;
  };
  static const Stock stock[] = {{"ForeColor", com::DISPID_FORECOLOR}, {"BackColor", com::DISPID_BACKCOLOR},
                                {"Font", com::DISPID_FONT},           {"BorderStyle", com::DISPID_BORDERSTYLE},
                                {"AboutBox", com::DISPID_ABOUTBOX}};
  // strcasecmp needs a terminated string, which a string_view does not promise. Names match
  // without regard to case.
  std::string n(name);
  if (strcasecmp(n.c_str(), is_input(m_kind) ? "Text" : "Caption") == 0) {
    *id = is_input(m_kind) ? com::DISPID_TEXT : com::DISPID_CAPTION;
    return com::S_OK;
  }
  for (auto& s : stock)
    if (strcasecmp(n.c_str(), s.name) == 0) {
      *id = s.id;
      return com::S_OK;
    }
  if (auto p = find_property(m_kind, name)) {
    *id = p->id;
    return com::S_OK;
  }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT ControlBase::do_verb(int verb, HWND parent) {
  if (verb != com::OLEIVERB_PROPERTIES) return com::E_NOTIMPL;
  std::string caption = std::string(control_class(m_kind).name) + " Control Properties";
  // The aliasing shared_ptr points at the Dispatch base but shares ownership of the whole control,
  // so the control lives as long as the frame holds it.
  com::show_property_frame(parent ? parent : m_wnd, caption, {std::shared_ptr<com::Dispatch>(shared_from_this(), this)},
                           property_pages());
  return com::S_OK;
}

bool ControlBase::attach(HWND wnd) {
  // A control takes one window at a time; a second attach fails until WM_NCDESTROY has cleared
  // m_wnd.
  if (m_wnd || !win::is_window(wnd)) return false;
  m_wnd = wnd;
  // Held weakly so that the window does not keep the control alive; once the control is gone, its
  // messages go to the default procedure.
  std::weak_ptr<ControlBase> self = shared_from_this();
  win::set_window_proc(wnd, [self](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    auto c = self.lock();
    return c ? c->window_proc(w, m, wp, lp) : win::def_window_proc(w, m, wp, lp);
  });
  RECT r{};
  win::get_window_rect(wnd, &r);
  // Pixels to HIMETRIC (2540 per inch) at 96 pixels per inch: a width of 48 gives 48 * 2540 / 96 =
  // 1270.
  m_extent_x = (r.right - r.left) * 2540 / 96;
  m_extent_y = (r.bottom - r.top) * 2540 / 96;
  sync_window_text();
  apply_border_style();
  return true;
}

void ControlBase::draw(HDC dc, const RECT& bounds) {
  trace("OnDraw", true);
  // Whatever on_draw selects or sets on the DC is undone afterwards, so the caller gets it back as
  // it was.
  int saved = g::save_dc(dc);
  on_draw(dc, bounds);
  g::restore_dc(dc, saved);
}

// The order is click, double click, return. Output has the first two the other way round from the
// default kinds, and only the input kinds listed here have a return event.
EventIds ControlBase::event_ids() const {
  switch (m_kind) {
    case Kind::Output: return {2, 1, 0};
    case Kind::CmdIn:
    case Kind::Input:
    case Kind::Input1: return {2, 3, 1};
    default: return {1, 2, 0};
  }
}

int16_t ControlBase::click_number() const { return prop(id_dispid(m_kind)); }

void ControlBase::fire(com::DISPID event, const std::vector<Variant>& args) {
  // The sink may destroy the window; keep the control until the call ends.
  auto keep = shared_from_this();
  // The local copy keeps the sink alive even if the host replaces it during the event.
  if (auto sink = m_sink) sink->on_event(event, args);
}

// The click fires when the button goes down, not on release, and only while ClickFlag is non-zero.
bool ControlBase::on_lbutton_down(POINT) {
  if (prop(dispid::ClickFlag) != 0) fire(event_ids().click, {Variant::i2(click_number())});
  return true;
}

void ControlBase::on_lbutton_dblclk(POINT) {
  if (prop(dispid::ClickFlag) != 0) fire(event_ids().dbl_click, {Variant::i2(click_number())});
}

LRESULT ControlBase::window_proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A handler may fire an event in which the host drops its last reference; this keeps the members
  // valid until the message is done.
  auto keep = shared_from_this();
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case win::WM_PAINT: {
      RECT rc{};
      win::get_client_rect(wnd, &rc);
      HDC dc = g::get_dc(wnd, rc.right, rc.bottom);
      draw(dc, rc);
      g::release_dc(wnd, dc);
      // Marks the window as painted; otherwise WM_PAINT would keep coming.
      win::validate(wnd);
      return 0;
    }
    // Claims the background as erased, so the default procedure does not fill it before the
    // control draws.
    case win::WM_ERASEBKGND: return 1;
    case win::WM_SETTEXT: {
      LRESULT r = win::def_window_proc(wnd, msg, wp, lp);
      const char* text = reinterpret_cast<const char*>(lp);
      // Set directly and not by set_caption, which would pass the text to the default procedure a
      // second time.
      m_caption = accepted_text(text ? text : "");
      set_modified();
      invalidate();
      return r;
    }
    case win::WM_LBUTTONDOWN: on_lbutton_down(pt); return 0;
    case win::WM_LBUTTONDBLCLK: on_lbutton_dblclk(pt); return 0;
    case win::WM_RBUTTONDOWN:
      // Default processing comes first here and for the focus messages, so the handler has the
      // last word; for mouse moves the handler runs first.
      win::def_window_proc(wnd, msg, wp, lp);
      on_rbutton_down(pt);
      return 0;
    case win::WM_MOUSEMOVE:
      on_mouse_move(pt);
      return win::def_window_proc(wnd, msg, wp, lp);
    case win::WM_SETFOCUS:
      win::def_window_proc(wnd, msg, wp, lp);
      on_set_focus(static_cast<HWND>(wp));
      return 0;
    case win::WM_KILLFOCUS:
      win::def_window_proc(wnd, msg, wp, lp);
      on_kill_focus(static_cast<HWND>(wp));
      return 0;
    case win::WM_KEYDOWN:
      // A handler that answers true swallows the key; otherwise it goes on to the default
      // procedure.
      if (on_key_down(static_cast<UINT>(wp))) return 0;
      return win::def_window_proc(wnd, msg, wp, lp);
    case win::WM_CHAR: on_char(static_cast<BYTE>(wp)); return 0;
    case win::WM_GETDLGCODE: return on_get_dlg_code();
    case win::WM_COMMAND:
      // The low word is the command id; the notification code in the high word is not passed on.
      if (on_command(LOWORD(wp))) return 0;
      return win::def_window_proc(wnd, msg, wp, lp);
    case win::WM_NCDESTROY:
      // Runs while m_wnd is still set, so a derived control can still use its window. Clearing
      // m_wnd afterwards turns later invalidate calls into no-ops and lets attach succeed again.
      on_destroy();
      // The pixels the control drew go with its window.
      g::destroy_window_surface(wnd);
      m_wnd = 0;
      return win::def_window_proc(wnd, msg, wp, lp);
    default: return win::def_window_proc(wnd, msg, wp, lp);
  }
}

}  // namespace yorbolec
