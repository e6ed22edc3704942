// The headless display's metrics, kept process-wide and reset by tests.
#include "platform/win/system_metrics.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/win/window_table.h"

namespace platform::win {
namespace {

// Keeps one process-wide Display behind one mutex and answers the metric, dialog unit and cursor
// calls from it. Calls that touch the Display lock, read or write it and unlock, so a reader never
// sees half of a new pair such as a cursor position. The lock isn't recursive, so nothing that
// takes it may be called while it is held. reset_system_metrics() rebuilds the whole struct from
// the defaults.
struct Display {
  std::map<int, int> metrics;
  int base_x = 8;
  int base_y = 16;
  POINT cursor_pos{512, 384};
  HCURSOR cursor = IDC_ARROW;
  FontUnitsFn font_units = nullptr;
};

std::mutex g_mutex;

const std::map<int, int>& defaults() {
  static const std::map<int, int> m = {
      {SM_CXSCREEN, 1024},  {SM_CYSCREEN, 768},    {SM_CXVSCROLL, 17},  {SM_CYHSCROLL, 17},
      {SM_CYCAPTION, 18},   {SM_CXBORDER, 1},      {SM_CYBORDER, 1},    {SM_CXDLGFRAME, 3},
      {SM_CYDLGFRAME, 3},   {SM_CXICON, 32},       {SM_CYICON, 32},     {SM_CXCURSOR, 32},
      {SM_CYCURSOR, 32},    {SM_CYMENU, 19},       {SM_CXFULLSCREEN, 1024}, {SM_CYFULLSCREEN, 731},
      {SM_MOUSEPRESENT, 1}, {SM_CYVSCROLL, 17},    {SM_CXHSCROLL, 17},  {SM_CXSIZE, 18},
      {SM_CYSIZE, 18},      {SM_CXFRAME, 4},       {SM_CYFRAME, 4},     {SM_CXDOUBLECLK, 4},
      {SM_CYDOUBLECLK, 4},  {SM_DBCSENABLED, 1},   {SM_CXEDGE, 2},      {SM_CYEDGE, 2},
      {SM_REMOTESESSION, 0},
  };
  return m;
}

Display& display() {
  static Display d{defaults()};
  return d;
}

}  // namespace

int get_system_metrics(int index) {
  std::lock_guard lock(g_mutex);
  auto& m = display().metrics;
  // An index missing from the map reads as 0, the same as a metric set to 0.
  auto it = m.find(index);
  return it == m.end() ? 0 : it->second;
}

void set_system_metric(int index, int value) {
  std::lock_guard lock(g_mutex);
  display().metrics[index] = value;
}

void set_screen_size(int width, int height) {
  std::lock_guard lock(g_mutex);
  display().metrics[SM_CXSCREEN] = width;
  display().metrics[SM_CYSCREEN] = height;
}

LONG get_dialog_base_units() {
  std::lock_guard lock(g_mutex);
  // The default 8 x 16 packs to 16 * 65536 + 8 = 1048584.
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(display().base_x), static_cast<WORD>(display().base_y)));
}

void set_dialog_base_units(int x, int y) {
  std::lock_guard lock(g_mutex);
  display().base_x = x;
  display().base_y = y;
}

SIZE dialog_font_units(const std::string& face, int points) {
  FontUnitsFn fn;
  {
    // Just the pointer is read under the lock; fn runs after its release, so a measuring function
    // may itself ask for metrics without deadlocking.
    std::lock_guard lock(g_mutex);
    fn = display().font_units;
  }
  if (fn) return fn(face, points);
  if (points <= 0) {
    LONG units = get_dialog_base_units();
    return {LOWORD(units), HIWORD(units)};
  }
  // Adding 71 rounds the division up: 10 points give 1031 / 72 = 14 pixels and a width of 7.
  LONG height = (points * 96 + 71) / 72;
  return {height / 2, height};
}

void set_dialog_font_units_fn(FontUnitsFn fn) {
  std::lock_guard lock(g_mutex);
  display().font_units = fn;
}

int mul_div(int x, int num, int den) {
  if (den == 0) return -1;
  long long p = static_cast<long long>(x) * num;
  long long q = p / den;
  long long r = p % den;
  // The division truncates towards zero, so a remainder of at least half of den moves q one step
  // away from zero: 7 * 1 / 2 gives 3 rest 1, hence 4, and -7 gives -4.
  if (std::llabs(r) * 2 >= std::llabs(static_cast<long long>(den))) q += ((p < 0) != (den < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

HWND get_desktop_window() { return detail::kDesktopWindow; }

POINT get_cursor_pos() {
  std::lock_guard lock(g_mutex);
  return display().cursor_pos;
}

void set_cursor_pos(int x, int y) {
  std::lock_guard lock(g_mutex);
  display().cursor_pos = {x, y};
}

HCURSOR load_standard_cursor(HCURSOR id) { return id >= IDC_ARROW && id <= 32650 ? id : 0; }

HCURSOR set_cursor(HCURSOR cursor) {
  std::lock_guard lock(g_mutex);
  HCURSOR old = display().cursor;
  display().cursor = cursor;
  return old;
}

HCURSOR get_cursor() {
  std::lock_guard lock(g_mutex);
  return display().cursor;
}

void reset_system_metrics() {
  std::lock_guard lock(g_mutex);
  // This also removes an installed font measuring function.
  display() = Display{defaults()};
}

}  // namespace platform::win
