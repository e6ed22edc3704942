// Dialog and form rescaling.
#include "common/dialogs/dialog_rescaling.h"

#include "platform/com/containment.h"
#include "platform/com/dispatch.h"
#include "platform/win/geometry.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace yorb32 {

namespace win = platform::win;
namespace com = platform::com;

namespace {

constexpr float kReferenceWidth = 1018.0f;
constexpr float kReferenceUnitX = 10.0f;
constexpr float kReferenceUnitY = 22.0f;

// Scales a rectangle given in `to`'s client coordinates (or the screen).
void scale_to(HWND wnd, HWND to, float sx, float sy) {
  // Window rectangles come in screen coordinates; they are mapped to the client area of `to`
  // first, because a child window is moved in its parent's coordinates.
  RECT r{};
  win::get_window_rect(wnd, &r);
  POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
  if (to) win::map_window_points(0, to, pts, 2);
  // Both corners are scaled and truncated, and the size is taken from their difference, so
  // controls that share an edge still share it afterwards. With factor 1.25, left 15 and right 25
  // become 18 and 31, a width of 13.
  int left = static_cast<int>(pts[0].x * sx), top = static_cast<int>(pts[0].y * sy);
  int right = static_cast<int>(pts[1].x * sx), bottom = static_cast<int>(pts[1].y * sy);
  win::move_window(wnd, left, top, right - left, bottom - top, true);
}

// Calls f with every id of each group, counted from the group's first id: labels = 3 gives 2001,
// 2002 and 2003, and a count of 0 gives nothing. The further range is given by its two end ids
// instead of a count.
template <class F>
void each_group(const ControlGroups& g, bool with_range, F f) {
  auto run = [&](int first, int count) {
    for (int i = 0; i < count; ++i) f(first + i);
  };
  run(1001, g.ordinary);
  run(2001, g.labels);
  run(3001, g.inputs);
  run(4001, g.outputs);
  if (with_range && g.range_first != 0)
    for (int id = g.range_first; id <= g.range_last; ++id) f(id);
  run(5001, g.prompts);
  run(6001, g.command_fields);
  run(7001, g.guide_buttons);
}

// Sets property 2 of the controls in the numbered groups. The further range is left out here,
// although ScaleControlGroups does move its controls.
void set_bevels(HWND wnd, const ControlGroups& g, int bevel) {
  each_group(g, false, [&](int id) {
    HWND c = win::get_dlg_item(wnd, id);
    // An ordinary control has no bevel width; the call does nothing there.
    if (auto control = com::control_of(c))
      control->dispatch().put_property(2, com::Variant::i2(static_cast<int16_t>(bevel)));
  });
}

}  // namespace

void ScaleControlGroups(HWND wnd, bool move_window, const ControlGroups& g, float sx, float sy) {
  if (move_window) scale_to(wnd, win::get_parent(wnd), sx, sy);
  // Id 1010 is scaled even when the count does not reach it. From ten ordinary controls on, the
  // group 1001 to 1010 already includes it, and scaling it here as well would apply the factor
  // twice.
  if (g.ordinary < 10)
    if (HWND c = win::get_dlg_item(wnd, 1010)) scale_to(c, wnd, sx, sy);
  each_group(g, true, [&](int id) {
    if (HWND c = win::get_dlg_item(wnd, id)) scale_to(c, wnd, sx, sy);
  });
}

void dialog_window_sizeing(HWND wnd, const ControlGroups& g) {
  RECT desk{};
  win::get_window_rect(win::get_desktop_window(), &desk);
  float d_px = static_cast<float>(desk.right + 2 * (win::get_system_metrics(win::SM_CXBORDER) -
                                                    win::get_system_metrics(win::SM_CXFRAME)));
  float d = d_px / kReferenceWidth;
  // One factor from the horizontal unit serves both axes. A usable width of 1527 gives d = 1.5;
  // with a base unit of 8, s is 1.5 / 8 * 10 = 1.875 and the bevel is 3.
  float s = d / static_cast<float>(LOWORD(static_cast<DWORD>(win::get_dialog_base_units()))) * kReferenceUnitX;
  if (s == 1.0f) return;
  ScaleControlGroups(wnd, true, g, s, s);
  set_bevels(wnd, g, static_cast<int>(d * 2));
}

// Leaves the form's own window where it is and scales only its controls, with a separate factor
// for each axis: a horizontal base unit of 8 gives sx = 1.25.
void form_window_sizeing(HWND wnd, const ControlGroups& g) {
  RECT r{};
  win::get_window_rect(wnd, &r);
  float w = static_cast<float>((r.right - r.left) + 1);
  LONG units = win::get_dialog_base_units();
  float sx = kReferenceUnitX / static_cast<float>(LOWORD(static_cast<DWORD>(units)));
  float sy = kReferenceUnitY / static_cast<float>(HIWORD(static_cast<DWORD>(units)));
  if (sx == 1.0f && sy == 1.0f) return;
  ControlGroups forms = g;
  // Zero counts make each_group skip these three groups, for the scaling as well as for the
  // bevels. The caller's counts stay as they are, since this is a copy.
  forms.prompts = forms.command_fields = forms.guide_buttons = 0;
  ScaleControlGroups(wnd, false, forms, sx, sy);
  set_bevels(wnd, forms, static_cast<int>(w / kReferenceWidth * 2));
}

}  // namespace yorb32
