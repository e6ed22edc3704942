// The test reset of every part of the window system.
#include "platform/win/reset.h"

#include "platform/win/caret.h"
#include "platform/win/clipboard.h"
#include "platform/win/clock.h"
#include "platform/win/desktop.h"
#include "platform/win/desktop_table.h"
#include "platform/win/internal.h"
#include "platform/win/menu.h"
#include "platform/win/process_link.h"
#include "platform/win/system_metrics.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"
#include "platform/win/window_class.h"
#include "platform/win/window_table.h"

namespace platform::win {

// Returns the window system to its starting state by running each part's own reset in turn, ending
// with the clock. The link step closes accepted connections whose request has not been taken yet,
// but keeps the listening socket, so its name still holds for the next test.
void reset_window_system() {
  detail::withdraw_own_entries();
  detail::reset_link();
  set_default_send_timeout(kDefaultSendTimeout);
  detail::clear_table();
  detail::reset_timers();
  detail::reset_thread_states();
  reset_clipboard();
  destroy_caret();
  reset_menus();
  reset_classes();
  reset_system_metrics();
  set_clock(nullptr);
}

void reset_windows() { reset_window_system(); }

}  // namespace platform::win
