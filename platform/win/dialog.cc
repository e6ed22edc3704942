// Dialog creation from templates, the modal loop, ending and the default
// dialog handling.
#include "platform/win/dialog.h"

#include <algorithm>
#include <memory>

#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/text_util.h"
#include "platform/win/window.h"

namespace platform::win {
namespace {

// Builds dialog windows from templates, runs modal ones in a nested message loop and supplies the
// handling a message gets when the caller's procedure declines it. Creation makes one shared
// DialogState, which the window stores during WM_CREATE and state_of finds again for the other
// functions. end_dialog records the result and a flag there; the loop in dialog_box notices the
// flag and does the destroying. Focus travels through the same state: saved_focus is written on
// deactivation and by note_dialog_focus, and read back when the dialog is activated or gets the
// focus itself.
struct DialogState {
  DialogProc proc;
  bool modal = false;
  bool ended = false;
  INT_PTR result = -1;
  // Pixels per 4 horizontal and per 8 vertical dialog units: with {8, 16} a control of 50 by 14
  // units is 100 by 28 pixels.
  SIZE units{8, 16};
  std::string font_face;
  int font_points = 0;
  // May name a control that has since been destroyed or moved elsewhere, so restore_focus checks
  // it before use.
  HWND saved_focus = 0;
  int default_id = 0;  // set by DM_SETDEFID
};

std::shared_ptr<DialogState> state_of(HWND dlg) {
  // The class is checked before the slot is read, because the stored data is taken to be a
  // DialogState without any further test.
  if (get_class_name(dlg) != kDialogClass) return nullptr;
  return window_data<DialogState>(dlg, WindowSlot::Class);
}

LRESULT dialog_window_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // create_params points at the shared_ptr local to create_dialog_window, so it must be copied
  // while creation is still running. The dialog procedure does not see WM_CREATE.
  if (msg == WM_CREATE) {
    auto* info = reinterpret_cast<const CreateInfo*>(lp);
    set_window_data(dlg, WindowSlot::Class, *static_cast<const std::shared_ptr<DialogState>*>(info->create_params));
    return 0;
  }
  auto state = state_of(dlg);
  // Any result the procedure returns is final, even 0; only std::nullopt goes on to def_dlg_proc.
  // The local `state` keeps the procedure object alive if the handler destroys its own dialog.
  if (state && state->proc)
    if (auto r = state->proc(dlg, msg, wp, lp)) return *r;
  return def_dlg_proc(dlg, msg, wp, lp);
}

bool tab_stop(HWND c) {
  return is_window_visible(c) && is_window_enabled(c) && (get_window_long(c, GWL_STYLE) & WS_TABSTOP);
}

HWND first_tab_stop(HWND dlg) {
  for (HWND c : child_windows(dlg))
    if (tab_stop(c)) return c;
  return 0;
}

// Where the dialog window goes, in screen (or, for a child dialog, parent
// client) coordinates.
POINT requested_place(const DialogTemplate& tmpl, DWORD style, HWND owner, SIZE units, int width, int height) {
  POINT p{mul_div(tmpl.x, units.cx, 4), mul_div(tmpl.y, units.cy, 8)};
  // Tested before the centring styles, which work in screen coordinates and would misplace a
  // child.
  if (style & WS_CHILD) return p;
  if (style & DS_CENTER)
    return {(get_system_metrics(SM_CXSCREEN) - width) / 2, (get_system_metrics(SM_CYSCREEN) - height) / 2};
  if (style & DS_CENTERMOUSE) {
    POINT c = get_cursor_pos();
    return {c.x - width / 2, c.y - height / 2};
  }
  // Without DS_ABSALIGN the template's position is relative to the owner's client area; with no
  // owner it already counts as a screen position.
  if (!(style & DS_ABSALIGN) && owner) client_to_screen(owner, &p);
  return p;
}

// A top-level dialog stays on the screen: wholly where it fits, else
// with its top left corner (caption and first controls) showing.
POINT place(const DialogTemplate& tmpl, DWORD style, HWND owner, SIZE units, int width, int height) {
  POINT p = requested_place(tmpl, style, owner, units, width, height);
  if (style & WS_CHILD) return p;
  // The inner min pulls the right edge onto the screen, and the outer max wins when the dialog is
  // too wide. On a 1024 pixel screen, width 400 at x = 900 moves to 624, while width 1200 gives
  // -176 and so 0.
  p.x = std::max(0, std::min<int>(p.x, get_system_metrics(SM_CXSCREEN) - width));
  p.y = std::max(0, std::min<int>(p.y, get_system_metrics(SM_CYSCREEN) - height));
  return p;
}

// A dialog laid out for a larger screen is made smaller until it fits
// this one, controls and all (a dialog off the screen hides its fields
// and buttons): its dialog units shrink each way that needs it.
void fit_units_to_screen(const DialogTemplate& tmpl, DWORD style, DWORD ex, SIZE* units) {
  // Growing an empty rectangle leaves just the frame's thickness, so the room below is what
  // remains for the client area.
  RECT frame{0, 0, 0, 0};
  adjust_window_rect(&frame, style, ex);
  const int room_x = get_system_metrics(SM_CXSCREEN) - (frame.right - frame.left);
  const int room_y = get_system_metrics(SM_CYSCREEN) - (frame.bottom - frame.top);
  // Division rounds down so that the result fits. For example, 600 units at cx = 8 need 1200
  // pixels; with room for 1000 the unit becomes 1000 * 4 / 600 = 6 and the width 900. The floor of
  // 1 keeps the unit from reaching zero.
  if (tmpl.cx > 0 && room_x > 0 && mul_div(tmpl.cx, units->cx, 4) > room_x)
    units->cx = std::max<LONG>(1, room_x * 4 / tmpl.cx);
  if (tmpl.cy > 0 && room_y > 0 && mul_div(tmpl.cy, units->cy, 8) > room_y)
    units->cy = std::max<LONG>(1, room_y * 8 / tmpl.cy);
}

HWND create_dialog_window(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init, bool modal) {
  auto state = std::make_shared<DialogState>();
  state->proc = std::move(proc);
  state->modal = modal;
  state->font_face = tmpl.font_face;
  state->font_points = tmpl.font_points;
  // Either a face or a size is enough to have the units measured from the font.
  if (tmpl.font_face.empty() && tmpl.font_points <= 0) {
    LONG u = get_dialog_base_units();
    state->units = {LOWORD(u), HIWORD(u)};
  } else {
    state->units = dialog_font_units(tmpl.font_face, tmpl.font_points);
  }
  // The window is created hidden so that nothing shows before WM_INITDIALOG has filled it in;
  // create_dialog and dialog_box show it afterwards.
  DWORD style = tmpl.style & ~WS_VISIBLE;
  DWORD ex = tmpl.ex_style | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  // Has to come before the window and its controls are measured, since all of them scale with
  // these units.
  if (!(style & WS_CHILD)) fit_units_to_screen(tmpl, style, ex, &state->units);
  RECT r{0, 0, mul_div(tmpl.cx, state->units.cx, 4), mul_div(tmpl.cy, state->units.cy, 8)};
  adjust_window_rect(&r, style, ex);
  int width = r.right - r.left, height = r.bottom - r.top;
  POINT at = place(tmpl, style, owner, state->units, width, height);
  bool child = style & WS_CHILD;
  HWND dlg = create_window({.class_name = kDialogClass,
                            .text = tmpl.caption,
                            .style = style,
                            .parent = child ? owner : 0,
                            .owner = child ? 0 : owner,
                            .proc = dialog_window_proc,
                            .x = at.x,
                            .y = at.y,
                            .cx = width,
                            .cy = height,
                            .ex_style = ex,
                            .create_params = &state});
  if (!dlg) return 0;
  for (const auto& item : tmpl.items) {
    HWND c = create_window({.class_name = item.class_name,
                            .text = item.text,
                            .style = item.style | WS_CHILD | (item.hidden ? 0 : WS_VISIBLE),
                            .parent = dlg,
                            .id = item.id,
                            .x = mul_div(item.x, state->units.cx, 4),
                            .y = mul_div(item.y, state->units.cy, 8),
                            .cx = mul_div(item.cx, state->units.cx, 4),
                            .cy = mul_div(item.cy, state->units.cy, 8),
                            .ex_style = item.ex_style,
                            .create_params = item.creation_data.empty() ? nullptr : &item.creation_data});
    // With DS_NOFAILCREATE a control that cannot be created is left out; otherwise the whole
    // dialog goes, before WM_INITDIALOG is sent.
    if (!c && !(style & DS_NOFAILCREATE)) {
      destroy_window(dlg);
      return 0;
    }
  }
  HWND first = first_tab_stop(dlg);
  LRESULT set_default_focus = send_message(dlg, WM_INITDIALOG, first, init);
  // The init handler may have destroyed the dialog.
  if (!is_window(dlg)) return 0;
  // A nonzero answer chooses the first tab stop, unless the handler has already placed the focus
  // and note_dialog_focus recorded that. Nothing is focused here; restore_focus uses the choice
  // later.
  if (set_default_focus && first && !state->saved_focus) state->saved_focus = first;
  return dlg;
}

void restore_focus(HWND dlg, DialogState& state, HWND from) {
  HWND target = state.saved_focus;
  if (!target || !is_window(target) || !is_child(dlg, target)) target = first_tab_stop(dlg);
  // A control that hands the focus to its dialog does not get it back at once.
  if (target && target != from) set_focus(target);
}

}  // namespace

HWND create_dialog(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init) {
  HWND dlg = create_dialog_window(tmpl, owner, std::move(proc), init, false);
  // The template is asked because the window's own style lost WS_VISIBLE at creation. A dialog
  // ended during WM_INITDIALOG stays hidden.
  if (dlg && (tmpl.style & WS_VISIBLE)) {
    auto state = state_of(dlg);
    if (state && !state->ended) show_window(dlg, SW_SHOW);
  }
  return dlg;
}

INT_PTR dialog_box(const DialogTemplate& tmpl, HWND owner, DialogProc proc, LPARAM init) {
  HWND owner_top = owner ? get_top_level(owner) : 0;
  HWND dlg = create_dialog_window(tmpl, owner, std::move(proc), init, true);
  if (!dlg) return -1;
  // Held to the end of the call, as the result is read after the window may be gone.
  auto state = state_of(dlg);
  // An owner that is already disabled, say by an outer modal dialog, is left alone here and not
  // enabled on the way out.
  bool disabled_owner = owner_top && is_window_enabled(owner_top);
  if (disabled_owner) enable_window(owner_top, false);
  if (!state->ended) {
    show_window(dlg, SW_SHOW);
    LoopScope scope("the modal loop of dialog \"" + tmpl.caption + "\"");
    MSG m;
    // end_dialog does not interrupt a handler; its flag is seen once the current message is
    // finished.
    while (!state->ended && is_window(dlg)) {
      if (!peek_message(&m, 0, 0, 0, PM_REMOVE)) {
        wait_for_input();
        continue;
      }
      if (m.message == WM_QUIT) {
        // Posted again so that the loop outside this one also learns of the quit.
        post_quit_message(static_cast<int>(m.wParam));
        break;
      }
      if (!is_dialog_message(dlg, m)) {
        translate_message(m);
        dispatch_message(m);
      }
    }
  }
  // Enabled before the dialog is destroyed, because next_active passes over a disabled owner and
  // could activate some other window.
  if (disabled_owner && is_window(owner_top)) enable_window(owner_top, true);
  INT_PTR result = state->ended ? state->result : -1;
  if (is_window(dlg)) destroy_window(dlg);
  if (disabled_owner && is_window(owner_top) && get_active_window() != owner_top) set_active_window(owner_top);
  return result;
}

bool end_dialog(HWND dlg, INT_PTR result) {
  auto state = state_of(dlg);
  if (!state) return false;
  // The window survives this call: dialog_box destroys a modal one, a modeless one stays with its
  // creator. A second call before the loop looks replaces the result.
  state->ended = true;
  state->result = result;
  if (!state->modal) show_window(dlg, SW_HIDE);
  return true;
}

bool is_dialog(HWND wnd) { return state_of(wnd) != nullptr; }

LRESULT def_dlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto state = state_of(dlg);
  if (!state) return def_window_proc(dlg, msg, wp, lp);
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = get_focus();
        if (is_child(dlg, focus)) state->saved_focus = focus;
      } else {
        restore_focus(dlg, *state, 0);
      }
      return 0;
    case WM_SETFOCUS:
      restore_focus(dlg, *state, static_cast<HWND>(wp));
      return 0;
    case WM_CLOSE:
      // Posted as a Cancel command, so the dialog procedure can answer it like a click on the
      // button, or keep the dialog open.
      post_message(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), get_dlg_item(dlg, IDCANCEL));
      return 0;
    case WM_COMMAND:
      if (state->modal && HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
        end_dialog(dlg, LOWORD(wp));
      return 0;
    case DM_GETDEFID: {
      // An id from DM_SETDEFID wins over button styles, and 0 means none was set. The high word
      // DC_HASDEFID is what press_default tests for.
      if (state->default_id) return MAKELONG(static_cast<WORD>(state->default_id), DC_HASDEFID);
      for (HWND c : child_windows(dlg))
        if (detail::iequals(get_class_name(c), "Button") && (get_window_long(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELONG(static_cast<WORD>(get_dlg_ctrl_id(c)), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID:
      state->default_id = static_cast<int>(wp);
      return TRUE;
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lp makes wp a window handle; otherwise wp is the direction, nonzero
      // for the previous tab stop.
      HWND target = LOWORD(lp) ? static_cast<HWND>(wp) : get_next_dlg_tab_item(dlg, get_focus(), wp != 0);
      if (target) set_focus(target);
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    default:
      return def_window_proc(dlg, msg, wp, lp);
  }
}

// The rectangle is converted even for a window that is no dialog, using the system's units, and
// false then reports it. With units 8 by 16, {4, 8, 54, 22} becomes {8, 16, 108, 44}.
bool map_dialog_rect(HWND dlg, RECT* rect) {
  LONG u = dialog_base_units(dlg);
  rect->left = mul_div(rect->left, LOWORD(u), 4);
  rect->right = mul_div(rect->right, LOWORD(u), 4);
  rect->top = mul_div(rect->top, HIWORD(u), 8);
  rect->bottom = mul_div(rect->bottom, HIWORD(u), 8);
  return is_dialog(dlg);
}

LONG dialog_base_units(HWND dlg) {
  auto state = state_of(dlg);
  if (!state) return get_dialog_base_units();
  // These are the units after fit_units_to_screen, so they can be smaller than the font alone
  // would give.
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(state->units.cx), static_cast<WORD>(state->units.cy)));
}

bool dialog_font(HWND dlg, std::string* face, int* points) {
  auto state = state_of(dlg);
  if (!state) return false;
  *face = state->font_face;
  *points = state->font_points;
  return true;
}

bool set_dlg_item_text(HWND dlg, int id, const std::string& text) {
  HWND c = get_dlg_item(dlg, id);
  return c && set_window_text(c, text);
}

std::string get_dlg_item_text(HWND dlg, int id) { return get_window_text(get_dlg_item(dlg, id)); }

LRESULT send_dlg_item_message(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = get_dlg_item(dlg, id);
  // A missing control also gives 0, so is_dlg_button_checked reads it as unchecked.
  return c ? send_message(c, msg, wp, lp) : 0;
}

bool check_dlg_button(HWND dlg, int id, UINT check) {
  HWND c = get_dlg_item(dlg, id);
  if (!c) return false;
  send_message(c, BM_SETCHECK, check, 0);
  return true;
}

UINT is_dlg_button_checked(HWND dlg, int id) {
  return static_cast<UINT>(send_dlg_item_message(dlg, id, BM_GETCHECK, 0, 0));
}

namespace detail {

void note_dialog_focus(HWND wnd) {
  for (HWND p = get_parent(wnd), c = wnd; p; c = p, p = get_parent(p)) {
    // The climb ends at a window without WS_CHILD, so a popup's focus is not recorded in a dialog
    // above it. Of nested dialogs, only the innermost remembers the control.
    if (!(get_window_long(c, GWL_STYLE) & WS_CHILD)) break;
    if (auto state = state_of(p)) {
      state->saved_focus = wnd;
      break;
    }
  }
}

}  // namespace detail
}  // namespace platform::win
